#include "services/codec_file.hpp"

#include "services/save_prompts.hpp"

namespace orbiconf::services {

OpenOutcome load_current_file(Context& context, const std::string& name, const ParseBytes& parse) {
    const OpenOutcome opened = open_current_file(context, name);
    if (opened != OpenOutcome::opened) return opened;
    return parse(context.current_file.loaded) == files::ParseResult::parsed ? OpenOutcome::opened
                                                                            : OpenOutcome::failed;
}

SaveOutcome save_region_bytes(Context& context, files::FileRegion region,
                              const std::vector<std::uint8_t>& bytes) {
    // A codec that made more or fewer bytes than its region would write outside it.
    if (bytes.size() != region.size) return SaveOutcome::failed;
    return save_current_file(context, region.offset, bytes.data(), bytes.size(),
                             [&context] { return ask_to_replace_changed_file(context.console); });
}

}  // namespace orbiconf::services
