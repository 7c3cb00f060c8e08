# Start-up cost of the program. Linked dynamically, libstdc++ is relocated and initialised
# before main (some 1.6 million instructions, and a megabyte of resident memory); linked
# into the program, only the parts it uses come along. `make bench` measures both.
option(ORBICONF_STATIC_RUNTIME "Link libstdc++ and libgcc into the program" ON)
if(ORBICONF_STATIC_RUNTIME AND NOT ORBICONF_SANITIZE)
  target_link_options(orbiconf PRIVATE -static-libstdc++ -static-libgcc)
  # The parts of libstdc++ the program never calls are left out (a fifth of its code, and
  # their relocations), and the relocations left are packed (DT_RELR, glibc 2.36 and later,
  # which the program needs anyway): less for the loader to read and write at each start.
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-Wl,--gc-sections" ORBICONF_LINKER_GC_SECTIONS)
  if(ORBICONF_LINKER_GC_SECTIONS)
    target_link_options(orbiconf PRIVATE -Wl,--gc-sections)
  endif()
  check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" ORBICONF_LINKER_PACKED_RELOCATIONS)
  if(ORBICONF_LINKER_PACKED_RELOCATIONS)
    target_link_options(orbiconf PRIVATE -Wl,-z,pack-relative-relocs)
  endif()
endif()
