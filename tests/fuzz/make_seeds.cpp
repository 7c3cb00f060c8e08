// orbiconf-fuzz-seeds DIR: the seed corpus of each fuzz target, in DIR/<target>/, made from
// the sample files of the demonstration and a few key scripts over them.

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "samples.hpp"
#include "support/fat_image_builder.hpp"
#include "support/vhd_builder.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every call makes the target's directory, so the order of the seeds is free. The result of mkdir
// is left aside because a directory that already exists makes it fail too; when the directory is
// really absent, the stream does not open, and its state gives false.
bool write_seed(const std::string& directory, const std::string& name, const Bytes& bytes) {
    ::mkdir(directory.c_str(), 0755);
    std::ofstream out(directory + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Where char is signed, \xc3 is held as -61; the conversion to an unsigned byte wraps it back to
// 195, so UTF-8 and 0xFE arrive unchanged.
Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Works on its own copy, so the caller's sample stays whole for the next seeds. A smaller size
// cuts the end off; a larger one appends the fill byte.
Bytes resized(Bytes bytes, std::size_t size, std::uint8_t fill = 0) {
    bytes.resize(size, fill);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage : orbiconf-fuzz-seeds DIR\n", stderr);
        return 2;
    }
    const std::string root = argv[1];
    ::mkdir(root.c_str(), 0755);
    bool ok = true;

    const std::string printer = root + "/printer_file";
    const Bytes sample = orbiconf::samples::printer_file().data();
    ok &= write_seed(printer, "sample", sample);
    ok &= write_seed(printer, "short", resized(sample, 200));
    ok &= write_seed(printer, "records-only", resized(sample, 88));
    ok &= write_seed(printer, "long", resized(sample, 1100, 0x5A));
    Bytes empty_tables = resized(Bytes(88, 0), 1024, 0xFF);
    for (int p = 0; p < 4; ++p) {
        empty_tables[static_cast<std::size_t>(22 * p)] = static_cast<std::uint8_t>(88 + p);
    }
    ok &= write_seed(printer, "empty-tables", empty_tables);

    // First byte: the number of cut points, then the cuts, then the terminal's bytes.
    const std::string keys = root + "/key_decoder";
    ok &= write_seed(keys, "arrows", text("\x03\x01\x04\x09\x1b[A\x1b[B\x1bOC\x1b[1;5D"));
    ok &= write_seed(keys, "function-keys", text("\x02\x03\x07\x1bOP\x1b[15~\x1b[24~\x1b[[A"));
    ok &= write_seed(keys, "utf8",
                     text("\x01\x02"
                          "caf\xc3\xa9 \xe2\x96\x91 \xff"));
    ok &= write_seed(keys, "lone-escape", text("\x00\x1b"));
    ok &= write_seed(keys, "unknown-csi", text("\x01\x05\x1b[?1;2;3$y\x1b[200~paste\x1b[201~"));

    // The first byte: how many key bytes end the input; the rest is the file.
    auto file_then_keys = [](const Bytes& file, const std::string& keys) {
        Bytes input{static_cast<std::uint8_t>(keys.size())};
        input.insert(input.end(), file.begin(), file.end());
        input.insert(input.end(), keys.begin(), keys.end());
        return input;
    };
    const std::string menu = root + "/menu_file";
    const Bytes mo5 = orbiconf::samples::menu_file(false).data();
    ok &= write_seed(menu, "sample", file_then_keys(mo5, ""));
    ok &= write_seed(menu, "browse", file_then_keys(mo5, "+-+Q"));
    ok &= write_seed(menu, "edit", file_then_keys(mo5, "M1\rNOUVEAU\r\r\rQ"));
    ok &= write_seed(menu, "to7", file_then_keys(orbiconf::samples::menu_file(true).data(), "Q"));
    ok &= write_seed(menu, "short", file_then_keys(resized(mo5, 2000), ""));
    const std::string network = root + "/network_file";
    const Bytes oc3 = orbiconf::samples::network_file().data();
    ok &= write_seed(network, "sample", file_then_keys(oc3, ""));
    ok &= write_seed(network, "pages", file_then_keys(oc3, "  +\r\r\r\r\r\r\r\r+++Q"));
    ok &= write_seed(network, "long", file_then_keys(resized(oc3, 800, 0x33), "+Q"));
    ok &= write_seed(network, "short", file_then_keys(resized(oc3, 700), ""));

    // Key scripts for the whole program; 0xFE is a pause.
    const std::string program = root + "/program";
    ok &= write_seed(program, "quit", text("Q"));
    ok &= write_seed(program, "printer-save", text("P\r\rO \rN"));
    ok &= write_seed(program, "printer-modify", text("PM1NS2Laser\x1b[C\x1b[B\r\r\rO \rO \rQ"));
    ok &= write_seed(program, "transcoding",
                     text("PT0\x1b[B41\x19"
                          "42\xfe\x1b\rO \rN Q"));
    ok &= write_seed(program, "labels", text("L\rXMENU.TO7\rO\r\x1b\xfeQ"));
    ok &= write_seed(program, "network", text("S\r+++\r\x1b\xfeQ"));
    ok &= write_seed(program, "window", text("P\x0c\x0c\x1b[Z\x1b[6~Q"));
    // Disk images: a tiny FAT12 volume with the sample files, one in a subdirectory and one
    // with a long name, bare, behind an MBR and in an extended partition.
    using orbiconf::testing::FatImageBuilder;
    FatImageBuilder tiny(FatImageBuilder::Type::fat12_tiny);
    const auto as_text = [](const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); };
    tiny.add_file(0, "PRINTER SYS", as_text(sample));
    tiny.add_long_name(0, "oc3.dat", "OC3     DAT");
    tiny.add_file(0, "OC3     DAT", as_text(oc3));
    const std::uint32_t orbi = tiny.add_directory(0, "ORBI       ");
    tiny.add_file(orbi, "XMENU   MO5", as_text(resized(mo5, 1500)));
    const std::string image = root + "/image";
    ok &= write_seed(image, "floppy", tiny.bytes());
    Bytes partitioned(512, 0);
    partitioned[446 + 4] = 0x01;  // FAT12, from sector 1, 128 sectors
    partitioned[446 + 8] = 1;
    partitioned[446 + 12] = 128;
    partitioned[510] = 0x55;
    partitioned[511] = 0xAA;
    partitioned.insert(partitioned.end(), tiny.bytes().begin(), tiny.bytes().end());
    ok &= write_seed(image, "partitioned", partitioned);
    // The same volume as the logical drive of an extended partition: its record in sector
    // 1, the volume one sector on.
    Bytes logical(1024, 0);
    logical[446 + 4] = 0x05;  // extended, from sector 1, 129 sectors
    logical[446 + 8] = 1;
    logical[446 + 12] = 129;
    logical[510] = 0x55;
    logical[511] = 0xAA;
    logical[512 + 446 + 4] = 0x01;  // FAT12, one sector past its record, 128 sectors
    logical[512 + 446 + 8] = 1;
    logical[512 + 446 + 12] = 128;
    logical[512 + 510] = 0x55;
    logical[512 + 511] = 0xAA;
    logical.insert(logical.end(), tiny.bytes().begin(), tiny.bytes().end());
    ok &= write_seed(image, "logical", logical);
    // VHD files of the same volume: fixed, and dynamic with its blocks of zeros unallocated.
    using orbiconf::testing::make_vhd;
    const std::string vhd = root + "/vhd";
    ok &= write_seed(vhd, "fixed", make_vhd(tiny.bytes(), {true, 0, "qem2"}));
    ok &= write_seed(vhd, "dynamic", make_vhd(tiny.bytes(), {false, 4096, "qem2"}));
    ok &= write_seed(vhd, "dynamic-by-geometry", make_vhd(tiny.bytes(), {false, 8192, "vpc "}));
    if (!ok) {
        std::fprintf(stderr,
                     "orbiconf-fuzz-seeds : impossible d'\xc3\xa9"
                     "crire dans %s\n",
                     root.c_str());
        return 1;
    }
    return 0;
}
