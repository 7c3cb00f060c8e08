#pragma once

#include <memory>
#include <string>
#include <vector>

#include "files/fat_image/disk_image.hpp"
#include "files/file_ops.hpp"

namespace orbiconf::app {

// A path inside a disk image as typed, DOS-style backslashes or not ("ORBI\OC3.DAT"), in the
// form the program's paths take ("ORBI/OC3.DAT").
std::string image_path(std::string typed);

// The image of --image opened for the run (an edit, or a --print that only reads it), or
// nullptr after naming on standard error, in French, why it cannot be used (the busy image,
// a defective one, a refusal, the system's error).
std::unique_ptr<files::fat::DiskImage> open_image_for_run(
    files::FileOps& host, const std::string& path, int partition,
    files::fat::ImageUse use = files::fat::ImageUse::edit);

// Why an image that did not open cannot be used, in French (UTF-8).
std::string image_refusal(const files::fat::DiskImage& image);

// The files a run works on: the system's, or with --image those of the image, opened and
// locked for the whole run.
class RunFiles {
public:
    explicit RunFiles(files::FileOps& system) : system_(system) {}

    // Opens the image of --image for an edit or a --print; false after naming on standard
    // error why it cannot be used.
    [[nodiscard]] bool open(const std::string& image, int partition,
                            files::fat::ImageUse use = files::fat::ImageUse::edit);
    files::FileOps& files() { return image_ ? *image_->run_files : system_; }
    // A path typed on the command line, as the run's files take it.
    std::string path(const std::string& typed) const;
    std::vector<std::string> paths(const std::vector<std::string>& typed) const;
    // Makes directory the one the run works in; false with errno.
    [[nodiscard]] bool enter(const std::string& directory);

private:
    files::FileOps& system_;
    std::unique_ptr<files::fat::DiskImage> image_;
};

}  // namespace orbiconf::app
