#pragma once

#include <type_traits>

#include "world/front_end_services.h"

// Replaces one entry of the front end's table and keeps the others; an entry given as null goes back
// to its null form.
template <typename Entry>
void SetFrontEndEntry(Entry FrontEndServices::*entry, std::type_identity_t<Entry> given) {
    FrontEndServices services = FrontEnd();
    services.*entry = given != nullptr ? given : NullFrontEndServices().*entry;
    InstallFrontEndServices(services);
}
