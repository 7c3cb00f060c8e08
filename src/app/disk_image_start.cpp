#include "app/disk_image_start.hpp"

#include <unistd.h>

#include <cstdio>

#include "app/french_errors.hpp"

namespace orbiconf::app {

std::string image_path(std::string typed) {
    for (char& c : typed) {
        if (c == '\\') c = '/';
    }
    return typed;
}

std::string image_refusal(const files::fat::DiskImage& image) {
    if (image.error_number == 0) return image.error;
    return image.error + french_error_text(image.error_number);
}

std::unique_ptr<files::fat::DiskImage> open_image_for_run(files::FileOps& host,
                                                          const std::string& path, int partition,
                                                          files::fat::ImageUse use) {
    auto image = files::fat::open_disk_image(host, path, partition, files::fat::dos_now, use);
    if (!image->files) {
        std::fprintf(stderr, "orbiconf: %s : %s\n", path.c_str(), image_refusal(*image).c_str());
        return nullptr;
    }
    if (image->held_elsewhere) {
        // Every file of the image is then consulted only.
        std::fprintf(stderr, "orbiconf: %s : %s\n", path.c_str(), files::fat::kImageHeldElsewhere);
    }
    if (image->recovery == files::fat::Recovery::rolled_back) {
        std::fprintf(stderr, "orbiconf: %s : modification interrompue annulée\n", path.c_str());
    }
    return image;
}

bool RunFiles::open(const std::string& image, int partition, files::fat::ImageUse use) {
    if (image.empty()) return true;
    image_ = open_image_for_run(system_, image, partition, use);
    return image_ != nullptr;
}

std::string RunFiles::path(const std::string& typed) const {
    return image_ ? image_path(typed) : typed;
}

std::vector<std::string> RunFiles::paths(const std::vector<std::string>& typed) const {
    std::vector<std::string> taken;
    taken.reserve(typed.size());
    for (const std::string& one : typed) taken.push_back(path(one));
    return taken;
}

bool RunFiles::enter(const std::string& directory) {
    if (image_) return image_->files->change_directory(directory);
    return ::chdir(directory.c_str()) == 0;
}

}  // namespace orbiconf::app
