#pragma once

// Sample data files for a demonstration directory: printer.sys, oc3.dat, xmenu.mo5 and
// xmenu.to7, each laid out byte by byte at the offsets of its format.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace orbiconf::samples {

// A file image written at explicit offsets.
class Bytes {
public:
    explicit Bytes(std::size_t size, std::uint8_t fill = 0) : bytes_(size, fill) {}

    void put(std::size_t offset, std::uint8_t value) { bytes_.at(offset) = value; }
    void put(std::size_t offset, const std::vector<std::uint8_t>& values) {
        for (std::uint8_t value : values) put(offset++, value);
    }
    // A text in a field of `size` bytes, the rest filled with `pad`.
    void put_text(std::size_t offset, const std::string& text, std::size_t size,
                  std::uint8_t pad = 0) {
        for (std::size_t i = 0; i < size; ++i) {
            put(offset + i, i < text.size() ? static_cast<std::uint8_t>(text[i]) : pad);
        }
    }
    void put_le16(std::size_t offset, unsigned value) {
        put(offset, static_cast<std::uint8_t>(value & 0xFF));
        put(offset + 1, static_cast<std::uint8_t>((value >> 8) & 0xFF));
    }
    std::size_t size() const { return bytes_.size(); }
    const std::vector<std::uint8_t>& data() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// PRINTER.SYS: four records of 22 bytes (table offset, type, physical number, name field),
// then the 936-byte area holding the four tables one after another from offset 88.
inline Bytes printer_file() {
    struct Printer {
        const char* name;  // the name proper, bytes 5 to 21; byte 4 is a blank
        std::uint8_t type;
        std::uint8_t physical_number;
        std::vector<std::vector<std::uint8_t>> entries;  // code, then the output bytes
    };
    const std::uint8_t esc = 0x1B;
    const std::uint8_t bs = 0x08;
    // Accented letters through the French national set (ESC R 1) and back to the US set.
    auto national = [&](std::uint8_t code, std::uint8_t glyph) {
        return std::vector<std::uint8_t>{code, esc, 'R', 1, glyph, esc, 'R', 0};
    };
    // A letter struck over with its accent.
    auto overstrike = [&](std::uint8_t code, std::uint8_t letter, std::uint8_t accent) {
        return std::vector<std::uint8_t>{code, letter, bs, accent};
    };
    const std::vector<Printer> printers = {
        {"Salle 1", 'P', 0, {}},
        {"Atelier",
         'S',
         1,
         {national(0x82, '{'),
          national(0x8A, '}'),
          national(0x85, '@'),
          national(0x87, '\\'),
          national(0x97, '|'),
          // e-circumflex: e, backspace, a raised circumflex, superscript off again.
          {0x88, 'e', bs, esc, 'S', 0, '^', esc, 'T'},
          // One quarter: a raised 1, a slash, a lowered 4.
          {0xAC, esc, 'S', 0, '1', esc, 'T', '/', esc, 'S', 1, '4', esc, 'T'}}},
        {"Traceur", 'P', 1, {}},
        {"Secr\x82tariat",
         'S',
         2,
         {overstrike(0x82, 'e', '\''), overstrike(0x8A, 'e', '`'), overstrike(0x85, 'a', '`'),
          overstrike(0x88, 'e', '^'), overstrike(0x87, 'c', ','), overstrike(0x97, 'u', '`')}},
    };

    Bytes file(1024);
    std::size_t area = 88;
    for (std::size_t p = 0; p < printers.size(); ++p) {
        const Printer& printer = printers[p];
        const std::size_t record = 22 * p;
        file.put_le16(record, static_cast<unsigned>(area));
        file.put(record + 2, printer.type);
        file.put(record + 3, printer.physical_number);
        file.put(record + 4, ' ');
        file.put_text(record + 5, printer.name, 17);
        for (const auto& entry : printer.entries) {
            file.put(area++, entry[0]);
            file.put(area++, static_cast<std::uint8_t>(entry.size() - 1));
            for (std::size_t i = 1; i < entry.size(); ++i) file.put(area++, entry[i]);
        }
        file.put(area++, 0xFF);
    }
    return file;
}

// OC3.DAT: the 28-byte network header, then 16 signature records of 44 bytes.
inline Bytes network_file() {
    Bytes file(732);
    file.put(0, {0x4F, 0x03});     // preserved_bytes, copied as they are
    file.put(2, 1);                // return_disk: disk 0
    file.put_text(3, "OCDOS", 8);  // return_name, NUL padded
    file.put(11, {1, 1, 0, 0});    // printers :0 and :1 connected
    // disk_map: disks 0, 1 and 5 on hard disk C, 2 and 3 on floppies A and B, 4 on RAM disk D.
    file.put(15, {0x83, 0x83, 0x01, 0x02, 0x44, 0x83, 0, 0, 0, 0});
    file.put(25, 2);     // spool_disk: disk 1
    file.put(26, 0x10);  // print_options: no title page, form feeds
    struct Signature {
        std::uint8_t seed;
        std::uint8_t drive;  // drive digit + 1
        const char* file_name;
        const char* file_ext;
    };
    const Signature signatures[] = {
        {0x11, 1, "BASIC", "MO5"},
        {0x5A, 2, "TORTUE", "MO5"},
        {0xC3, 1, "MUSIQUE", "TO7"},
        {0x96, 4, "LOGO", "TO7"},
    };
    file.put(27, static_cast<std::uint8_t>(sizeof signatures / sizeof signatures[0]));
    std::size_t record = 28;
    for (const Signature& signature : signatures) {
        // 32 bytes that look like a ROM's: a small linear sequence from a seed.
        std::uint8_t value = signature.seed;
        for (std::size_t i = 0; i < 32; ++i) {
            file.put(record + i, value);
            value = static_cast<std::uint8_t>(value * 29 + 71);
        }
        file.put(record + 32, signature.drive);
        file.put_text(record + 33, signature.file_name, 8, ' ');
        file.put_text(record + 41, signature.file_ext, 3);
        record += 44;
    }
    return file;
}

// XMENU.MO5 or XMENU.TO7: the menu program, whose bytes this editor never interprets, with
// its label table at 175: 0x01, 0x00, the label count, then 20 records of 108 bytes.
inline Bytes menu_file(bool to7) {
    struct Label {
        const char* label;
        std::uint8_t drive;  // drive digit + 1
        const char* file_name;
        const char* directory;
    };
    const std::vector<Label> mo5_labels = {
        {"CALCUL MENTAL", 1, "CALCUL", "ECOLE/MATHS"},
        {"TABLES DE MULTIPLICATION", 1, "TABLES", "ECOLE/MATHS"},
        {"CONJUGAISON", 2, "CONJUG", "ECOLE/FRANCAIS"},
        {"DICTEE", 2, "DICTEE", "ECOLE/FRANCAIS"},
        {"GEOGRAPHIE DE LA FRANCE", 3, "GEOFRA", "ECOLE/HISTGEO"},
        {"TORTUE GRAPHIQUE", 1, "TORTUE", ""},
        {"ORTHOGRAPHE", 2, "ORTHO", "ECOLE/FRANCAIS"},
        {"SCIENCES DE LA NATURE", 3, "NATURE", "ECOLE/SCIENCES"},
    };
    const std::vector<Label> to7_labels = {
        {"LECTURE RAPIDE", 1, "LECTURE", "ECOLE/FRANCAIS"},
        {"FRACTIONS", 1, "FRACTION", "ECOLE/MATHS"},
        {"ATELIER MUSIQUE", 4, "MUSIQUE", "ATELIER"},
        {"TRAITEMENT DE TEXTE", 2, "TEXTE", ""},
    };
    const std::vector<Label>& labels = to7 ? to7_labels : mo5_labels;

    Bytes file(to7 ? 2800 : 2600);
    // Stand-in for the program's code around the table: varied, but never read.
    std::uint8_t value = to7 ? 0x3C : 0x7E;
    for (std::size_t i = 0; i < file.size(); ++i) {
        file.put(i, value);
        value = static_cast<std::uint8_t>(value * 13 + 7);
    }
    file.put(175, 0x01);
    file.put(176, 0x00);
    file.put(177, static_cast<std::uint8_t>(labels.size()));
    for (std::size_t slot = 0; slot < 20; ++slot) {
        const std::size_t record = 178 + 108 * slot;
        if (slot >= labels.size()) {
            for (std::size_t i = 0; i < 108; ++i) file.put(record + i, 0);
            continue;
        }
        const Label& label = labels[slot];
        file.put_text(record, label.label, 32);
        file.put(record + 32, label.drive);
        file.put_text(record + 33, label.file_name, 8, ' ');
        file.put_text(record + 41, to7 ? "TO7" : "MO5", 3);
        file.put_text(record + 44, label.directory, 64);
    }
    return file;
}

inline bool write_bytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data().data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

// Writes the four sample files into directory; false when one cannot be written.
inline bool write_samples(const std::string& directory) {
    const std::string prefix = directory.empty() ? std::string() : directory + "/";
    return write_bytes(prefix + "printer.sys", printer_file()) &&
           write_bytes(prefix + "oc3.dat", network_file()) &&
           write_bytes(prefix + "xmenu.mo5", menu_file(false)) &&
           write_bytes(prefix + "xmenu.to7", menu_file(true));
}

}  // namespace orbiconf::samples
