/*
 * Fits the label table into the editor run shared through services. label_editor takes the machine
 * family from the name dialogue and label_editor_for_name from its caller; both hand a MenuEditor
 * to run_editor, while save_menu_file hands one to save_step. The MenuEditor supplies the file
 * name, the creation recipe, the list and the printout, all working on the context and table of
 * the caller, which must outlive it.
 */
#include "labels/label_editor.hpp"

#include <optional>
#include <string>

#include "console/titles.hpp"
#include "labels/label_list.hpp"
#include "labels/label_table.hpp"
#include "labels/menu_file.hpp"
#include "labels/menu_printout.hpp"
#include "lists/pager.hpp"
#include "services/editor_run.hpp"
#include "services/file_choice.hpp"

namespace orbiconf::labels {
namespace {

void show_title(services::Context& context) {
    console::title_menu_file(context.console, context.current_file.name.data());
}

// The L run's parts: the current file's name, its family's recipe, the label list and the
// label printout.
class MenuEditor : public services::CodecParts<MenuCodec> {
public:
    MenuEditor(services::Context& context, LabelTable& table, services::Machine machine)
        : CodecParts(table),
          context_(context),
          machine_(machine),
          recipe_(menu_creation_recipe(machine)) {}

    std::string file_name() const { return context_.current_file.name.data(); }
    std::string shown_name() const { return file_name(); }
    // The labels:: prefix is needed: inside the class the member's name hides the free function.
    void show_title() { labels::show_title(context_); }
    const services::CreationRecipe* creation_recipe() const { return &recipe_; }
    void edit() {
        // Set before the list opens, because label_form passes it on when it checks a file
        // reference.
        context_.target_machine = machine_;
        // Passing the member pager selects the overload that starts from the page last shown.
        label_list(context_, model_, pager_);
    }
    bool offers_printout() const { return true; }
    void show_printout_question() {
        context_.console.put_text("Voulez-vous sortir sur imprimante");
        context_.console.print_formatted(" le contenu de %s (O/N) ?",
                                         context_.current_file.name.data());
    }
    void print() { print_menu_file(context_.console, model_); }

private:
    services::Context& context_;
    services::Machine machine_;
    services::CreationRecipe recipe_;
    lists::Pager pager_{kLabelsPerPage};  // kept, so that Esc at the question comes back there
};

}  // namespace

void label_editor(services::Context& context, LabelTable& table) {
    show_title(context);
    const std::optional<services::Machine> machine = services::choose_menu_file(context);
    // Without a chosen file no editor is built, and the table is left as it was.
    if (!machine) return;
    MenuEditor editor(context, table, *machine);
    (void)services::run_editor(context, editor);
}

bool label_editor_for_name(services::Context& context, LabelTable& table,
                           services::Machine machine) {
    show_title(context);
    MenuEditor editor(context, table, machine);
    return services::run_editor(context, editor);
}

void save_menu_file(services::Context& context, LabelTable& table) {
    // The machine selects the creation recipe; when the context holds none, the MO5 one is taken.
    MenuEditor editor(context, table, context.target_machine.value_or(services::Machine::mo5));
    (void)services::save_step(context, editor);
}

}  // namespace orbiconf::labels
