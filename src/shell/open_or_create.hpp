#pragma once

#include <cstdint>
#include <vector>

#include "files/file_ops.hpp"
#include "shell/context.hpp"

namespace orbiconf::shell {

// File kinds, also the target_machine values of the file references.
inline constexpr int kKindMenuMo5 = 0;
inline constexpr int kKindMenuTo7 = 1;
inline constexpr int kKindNetwork = 2;

// Checks that the current file opens for reading and writing (and closes it again: the
// editor's loader opens it itself). When it does not, offers at (18, 1) to create it from
// the reference file of its kind in the current directory. status_flag: 0 when the file
// opens or was created complete, 1 otherwise (declined, or the creation failed and said so).
void open_or_create(Context& context, int kind);

// Creates the current file as a copy of the reference file of its kind; every failure is
// shown at (18, 1) and acknowledged. status_flag as for open_or_create. A new file appears
// only complete: a creation that fails part way leaves no file behind.
void create_from_reference(Context& context, int kind);

// Reads the open reference file of a kind and gives the new file's bytes: for a network
// file its 28-byte header and 16 records of 44 bytes; for a program-menu file its first
// 4096 bytes (fewer when shorter) with the label table reduced to one OCDOS entry. False
// when the reference cannot be read (or, for a network file, is short).
[[nodiscard]] bool copy_reference(files::FileOps& files, int reference_fd, int kind,
                                  std::vector<std::uint8_t>& content);

}  // namespace orbiconf::shell
