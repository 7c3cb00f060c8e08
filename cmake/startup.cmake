# Start-up cost of the program. Linked dynamically, libstdc++ is relocated and initialised
# before main (some 1.6 million instructions, and a megabyte of resident memory); linked
# into the program, only the parts it uses come along. `make bench` measures both.
option(ORBICONF_STATIC_RUNTIME "Link libstdc++ and libgcc into the program" ON)
if(ORBICONF_STATIC_RUNTIME AND NOT ORBICONF_SANITIZE)
  target_link_options(orbiconf PRIVATE -static-libstdc++ -static-libgcc)
endif()
