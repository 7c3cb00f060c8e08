/*
 * Hands the offered name to the context's current file.
 */
#include "app/session.hpp"

namespace orbiconf::app {

void prepare_named_run(Session& session, const char* name) {
    services::set_current_name(session.context.current_file, name);
}

}  // namespace orbiconf::app
