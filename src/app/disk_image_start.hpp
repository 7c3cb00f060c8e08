#pragma once

#include <memory>
#include <string>

#include "files/fat_image/disk_image.hpp"
#include "files/file_ops.hpp"

namespace orbiconf::app {

// A path inside a disk image as typed, DOS-style backslashes or not ("ORBI\OC3.DAT"), in the
// form the program's paths take ("ORBI/OC3.DAT").
std::string image_path(std::string typed);

// The image of --image opened for the run, or nullptr after naming on standard error, in
// French, why it cannot be used (the busy image, a defective one, a refusal).
std::unique_ptr<files::fat::DiskImage> open_image_for_run(files::FileOps& host,
                                                          const std::string& path, int partition);

}  // namespace orbiconf::app
