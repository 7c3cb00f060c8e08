/*
 * Builds the complete error line, program prefix and line feed included, from an errno value.
 */
#include "app/french_errors.hpp"

namespace orbiconf::app {

std::string standard_output_error_line(int error) {
    return "orbiconf: erreur d'écriture sur la sortie standard : " + french_error_text(error) +
           "\n";
}

}  // namespace orbiconf::app
