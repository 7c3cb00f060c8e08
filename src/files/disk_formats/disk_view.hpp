#pragma once

#include <memory>
#include <string>

#include "files/disk_formats/forwarding_file_ops.hpp"
#include "files/file_handle.hpp"
#include "files/file_ops.hpp"

namespace orbiconf::files::disk_formats {

// The disk inside an image file as one raw file behind the file operations, whatever the
// image's format: a raw image as it is, a VHD through the built-in view, any format QEMU
// reads through qemu-storage-daemon's export. It lasts as long as the image is open:
// whatever opened the raw file is closed before the view ends.
class DiskView {
public:
    virtual ~DiskView() = default;
    DiskView() = default;
    DiskView(const DiskView&) = delete;
    DiskView& operator=(const DiskView&) = delete;
    DiskView(DiskView&&) = delete;
    DiskView& operator=(DiskView&&) = delete;

    // The file operations the disk is opened through, and the raw file's path there.
    virtual FileOps& files() = 0;
    virtual const std::string& path() const = 0;
    // Why the format refused the image once opened (French, whole), or "".
    virtual std::string refusal() const { return ""; }
};

struct DiskViewOpening {
    std::unique_ptr<DiskView> view;
    std::string error;  // why the image cannot be reached (French, UTF-8) when view is null
};

// The view of the image at path, its format told from its own bytes.
DiskViewOpening open_disk_view(FileOps& host, const std::string& path);

// The host's file operations with one raw file standing for another: the raw file QEMU
// exports is known by the image's own real path, so that everything named after the image
// (its journal above all) lies beside the image, where every run finds it.
class ExportedFileOps : public ForwardingFileOps {
public:
    ExportedFileOps(FileOps& host, std::string raw_path, std::string image_path)
        : ForwardingFileOps(host),
          raw_path_(std::move(raw_path)),
          image_path_(std::move(image_path)) {}
    std::optional<std::string> real_path(const char* path) override {
        if (raw_path_ == path) return below().real_path(image_path_.c_str());
        return below().real_path(path);
    }

private:
    std::string raw_path_;
    std::string image_path_;
};

}  // namespace orbiconf::files::disk_formats
