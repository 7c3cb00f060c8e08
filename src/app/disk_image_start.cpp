/*
 * Sets up the files a run works on, either the system's or those of a FAT volume inside a disk
 * image. Opening goes through two layers: a view of the image file in its own format, then the FAT
 * image opened through that view's files and path. Each layer prints its own refusal, so
 * RunFiles::open only passes on success or failure. After that, image_ decides everything: when it
 * is null, paths and directory changes go to the system, otherwise to the image.
 */
#include "app/disk_image_start.hpp"

#include "app/french_errors.hpp"
#include "app/messages.hpp"
#include "platform/file_calls.hpp"
#include "platform/system.hpp"

namespace orbiconf::app {

std::string image_path(std::string typed) {
    for (char& c : typed) {
        if (c == '\\') c = '/';
    }
    return typed;
}

std::string image_refusal(const files::fat::DiskImage& image) {
    // A zero error_number means the text is complete by itself. Otherwise the system's reason is
    // appended with nothing put between, so image.error must bring its own separator.
    if (image.error_number == 0) return image.error;
    return image.error + french_error_text(image.error_number);
}

std::unique_ptr<files::disk_formats::DiskView> open_view_for_run(files::FileOps& host,
                                                                 const std::string& path) {
    files::disk_formats::DiskViewOpening opening = files::disk_formats::open_disk_view(host, path);
    if (!opening.view) {
        say_error("orbiconf: %s : %s\n", platform::path_text(path).c_str(), opening.error.c_str());
    }
    // The move is needed because view is a member of opening, not a local variable, and a
    // unique_ptr cannot be copied. After a failure it is null, which is what the caller tests.
    return std::move(opening.view);
}

std::unique_ptr<files::fat::DiskImage> open_image_for_run(files::disk_formats::DiskView& view,
                                                          const std::string& path, int partition,
                                                          files::fat::ImageUse use) {
    auto image =
        files::fat::open_disk_image(view.files(), view.path(), partition, files::fat::dos_now, use);
    // The object is dereferenced even after a failure, because it carries the error to print; its
    // files member tells whether the volume opened.
    if (!image->files) {
        // The format's own reason first: the image layer only saw the view fail.
        const std::string refusal = view.refusal();
        say_error("orbiconf: %s : %s\n", platform::path_text(path).c_str(),
                  (refusal.empty() ? image_refusal(*image) : refusal).c_str());
        return nullptr;
    }
    // Unlike the refusal above, this is only a notice, as is the rollback below: the image is
    // still returned and the run goes on.
    if (image->held_elsewhere) {
        // Every file of the image is then consulted only.
        std::fprintf(stderr, "orbiconf: %s : %s\n", path.c_str(), files::fat::kImageHeldElsewhere);
    }
    if (image->recovery == files::fat::Recovery::rolled_back) {
        say_error("orbiconf: %s : modification interrompue annulée\n",
                  platform::path_text(path).c_str());
    }
    return image;
}

bool RunFiles::open(const std::string& image, int partition, files::fat::ImageUse use) {
    // No image asked for is a success that leaves image_ null, which keeps the other methods on
    // the system's files.
    if (image.empty()) return true;
    view_ = open_view_for_run(system_, image);
    if (!view_) return false;
    image_ = open_image_for_run(*view_, image, partition, use);
    return image_ != nullptr;
}

std::string RunFiles::path(const std::string& typed) const {
    // Without an image the path is left untouched, since a backslash can be an ordinary character
    // of a POSIX file name.
    return image_ ? image_path(typed) : typed;
}

std::vector<std::string> RunFiles::paths(const std::vector<std::string>& typed) const {
    std::vector<std::string> taken;
    taken.reserve(typed.size());
    for (const std::string& one : typed) taken.push_back(path(one));
    return taken;
}

bool RunFiles::enter(const std::string& directory) {
    // The image reports success as true and the system call as 0, hence the comparison below. main
    // reads errno straight after a false, so nothing may disturb it in between.
    if (image_) return image_->files->change_directory(directory);
    return platform::system_change_directory(directory.c_str()) == 0;
}

}  // namespace orbiconf::app
