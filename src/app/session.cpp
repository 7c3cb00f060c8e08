#include "app/session.hpp"

namespace orbiconf::app {
namespace {

void prepare_entry_run(Session& session, std::int16_t capacity, std::int16_t per_page,
                       const char* name) {
    session.entry_table.record_size = static_cast<std::int16_t>(entries::kEntryRecordSize);
    session.entry_table.capacity = capacity;
    session.entry_table.per_page = per_page;
    shell::set_current_name(session.shell.current_file, name);
}

}  // namespace

void prepare_label_run(Session& session, const char* name) {
    prepare_entry_run(session, 20, 4, name);
}

void prepare_network_run(Session& session, const char* name) {
    prepare_entry_run(session, 16, 3, name);
}

}  // namespace orbiconf::app
