#include "services/codec_file.hpp"

#include <cerrno>

#include "services/save_prompts.hpp"

namespace orbiconf::services {

SaveReport save_region_bytes(Context& context, files::FileRegion region,
                             const std::vector<std::uint8_t>& bytes) {
    // A codec that made more or fewer bytes than its region would write outside it.
    if (bytes.size() != region.size) return {SaveOutcome::failed, EINVAL};
    return save_current_file(
        context, region.offset, bytes.data(), bytes.size(),
        [](Context& asked) { return ask_to_replace_changed_file(asked.console); });
}

}  // namespace orbiconf::services
