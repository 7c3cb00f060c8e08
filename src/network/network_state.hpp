#pragma once

namespace orbiconf::network {

// What the network editor keeps between its pages and from one run to the next.
struct NetworkState {};

}  // namespace orbiconf::network
