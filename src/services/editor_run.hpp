#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "files/file_format.hpp"
#include "services/context.hpp"
#include "services/open_or_create.hpp"
#include "services/save_prompts.hpp"

namespace orbiconf::services {

// What an editor gives the run every editor follows: its file, its codec, its screens and
// its printout. The run itself opens or creates the file, locks and loads it, reports a
// load that failed, asks the validation question, saves, offers the printout and closes.
class EditorParts {
public:
    EditorParts() = default;
    virtual ~EditorParts() = default;
    EditorParts(const EditorParts&) = delete;
    EditorParts& operator=(const EditorParts&) = delete;
    EditorParts(EditorParts&&) = delete;
    EditorParts& operator=(EditorParts&&) = delete;

    // The name the file is opened under (matched without regard to case), and the name the
    // messages and the validation question show it by.
    [[nodiscard]] virtual std::string file_name() const = 0;
    [[nodiscard]] virtual std::string shown_name() const = 0;
    // How the save messages write that name.
    [[nodiscard]] virtual NameStyle name_style() const { return NameStyle::formatted; }

    // The editor's title, which names the file.
    virtual void show_title() = 0;

    // How a missing file is made; nullptr when the run never creates its file.
    [[nodiscard]] virtual const CreationRecipe* creation_recipe() const { return nullptr; }

    // The codec: the loaded bytes into the editor's model, the region the save writes and
    // its bytes made from the model.
    [[nodiscard]] virtual files::ParseResult parse(std::span<const std::uint8_t> bytes) = 0;
    [[nodiscard]] virtual files::FileRegion region() const = 0;
    [[nodiscard]] virtual std::vector<std::uint8_t> bytes() const = 0;

    // The editor's screens, until the user leaves them for the validation question.
    virtual void edit() = 0;

    // Whether the model can be written as it stands; false once the editor has said why
    // not, and the run goes back to the screens.
    [[nodiscard]] virtual bool ready_to_save() { return true; }

    // After a save: whether a printout is offered, its question (drawn from (12, 1) on a
    // clear screen) and the printout itself.
    [[nodiscard]] virtual bool offers_printout() const { return false; }
    virtual void show_printout_question() {}
    virtual void print() {}
};

// The codec part of an editor, from a format's codec (a type with Model, kRegion,
// parse(bytes, model) and bytes(model)) and the model the editor keeps.
template <class Codec>
class CodecParts : public EditorParts {
public:
    explicit CodecParts(typename Codec::Model& model) : model_(model) {}

    files::ParseResult parse(std::span<const std::uint8_t> bytes) override {
        return Codec::parse(bytes, model_);
    }
    files::FileRegion region() const override { return Codec::kRegion; }
    std::vector<std::uint8_t> bytes() const override { return Codec::bytes(model_); }

protected:
    typename Codec::Model& model_;
};

// A run from its file's name on: open or create (when the editor has a recipe), lock and
// load, the screens and the save step until the save step ends the run, then the close.
// A load that fails is reported here, after the editor's title; nothing else is done.
void run_editor(Context& context, EditorParts& parts);

// Where the save step leaves a run: back at the editor's screens (the model cannot be
// written as it stands), or over (declined, written, or the write failed and said so).
enum class SaveStep { back_to_edit, run_over };

// The save step: the title and the validation question; on O the editor's own check, the
// write, its message and, once written, the printout offered.
[[nodiscard]] SaveStep save_step(Context& context, EditorParts& parts);

}  // namespace orbiconf::services
