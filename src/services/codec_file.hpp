#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "files/file_format.hpp"
#include "services/context.hpp"
#include "services/current_file.hpp"
#include "services/load_recovery.hpp"

namespace orbiconf::services {

// Opens the named file for the rest of the run (locked, its bytes kept in the current file),
// once a save or creation cut short beside it is put right (open_for_load), and parses them with
// parse(bytes), a format's parse bound to the model it fills; a file that opens but does not parse
// has failed as one that does not open.
template <class Parse>
[[nodiscard]] OpenOutcome load_current_file(Context& context, const std::string& name,
                                            Parse&& parse) {
    const OpenOutcome opened = open_for_load(context, name);
    if (opened != OpenOutcome::opened) return opened;
    const std::span<const std::uint8_t> bytes(context.current_file.loaded);
    return parse(bytes) == files::ParseResult::parsed ? OpenOutcome::opened : OpenOutcome::failed;
}

// Writes a model's bytes over the region of the current file, safely; a file changed on disk
// since its load is replaced only once the question at (12, 1) says so.
[[nodiscard]] SaveReport save_region_bytes(Context& context, files::FileRegion region,
                                           const std::vector<std::uint8_t>& bytes);

// The same through a format's codec: a type with Model, kRegion, parse(bytes, model) and
// bytes(model).
template <class Codec>
[[nodiscard]] OpenOutcome load_file(Context& context, const std::string& name,
                                    typename Codec::Model& model) {
    return load_current_file(context, name, [&model](std::span<const std::uint8_t> bytes) {
        return Codec::parse(bytes, model);
    });
}

template <class Codec>
[[nodiscard]] SaveReport save_file(Context& context, const typename Codec::Model& model) {
    return save_region_bytes(context, Codec::kRegion, Codec::bytes(model));
}

}  // namespace orbiconf::services
