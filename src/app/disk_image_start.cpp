#include "app/disk_image_start.hpp"

#include <cstdio>

namespace orbiconf::app {

std::string image_path(std::string typed) {
    for (char& c : typed) {
        if (c == '\\') c = '/';
    }
    return typed;
}

std::unique_ptr<files::fat::DiskImage> open_image_for_run(files::FileOps& host,
                                                          const std::string& path, int partition) {
    auto image = files::fat::open_disk_image(host, path, partition);
    if (!image->files) {
        std::fprintf(stderr, "orbiconf: %s : %s\n", path.c_str(), image->error.c_str());
        return nullptr;
    }
    if (image->recovery == files::fat::Recovery::rolled_back) {
        std::fprintf(stderr,
                     "orbiconf: %s : modification interrompue annul\xc3\xa9"
                     "e\n",
                     path.c_str());
    }
    return image;
}

}  // namespace orbiconf::app
