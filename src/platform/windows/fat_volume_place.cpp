// Where a file lives on a FAT volume under Windows: the volume's serial number and the path
// from its root, as the handle itself tells them.
#include <io.h>
#include <windows.h>

#include <string>

#include "platform/file_calls.hpp"
#include "platform/windows/text.hpp"
#include "platform/windows/volume.hpp"

namespace orbiconf::platform {

std::optional<FatVolumePlace> system_fat_volume_place(int fd) {
    HANDLE handle =
        reinterpret_cast<HANDLE>(_get_osfhandle(fd));  // NOLINT(performance-no-int-to-ptr)
    DWORD serial = 0;
    wchar_t system_name[MAX_PATH + 1] = {};
    if (GetVolumeInformationByHandleW(handle, nullptr, 0, &serial, nullptr, nullptr, system_name,
                                      MAX_PATH + 1) == 0 ||
        file_system_family_named(system_name) != FileSystemFamily::fat) {
        return std::nullopt;
    }
    // VOLUME_NAME_NONE: the path from the volume's root, "\ORBI\PRINTER.SYS".
    const DWORD size = GetFinalPathNameByHandleW(handle, nullptr, 0, VOLUME_NAME_NONE);
    if (size == 0) return std::nullopt;
    std::wstring path(size, L'\0');
    const DWORD written = GetFinalPathNameByHandleW(handle, path.data(), size, VOLUME_NAME_NONE);
    if (written == 0 || written >= size) return std::nullopt;
    path.resize(written);
    std::string place = wide_to_bytes(path);
    for (char& c : place) {
        if (c == '\\') c = '/';
    }
    if (place.empty() || place[0] != '/') place.insert(place.begin(), '/');
    return FatVolumePlace{static_cast<std::uint32_t>(serial), place};
}

}  // namespace orbiconf::platform
