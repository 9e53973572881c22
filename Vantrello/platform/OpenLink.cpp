#include "Vantrello/platform/OpenLink.h"

// GLib names a struct member "signals", which Qt's keyword macro would
// rewrite.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

void openLink(const QUrl &link)
{
    GError *error = nullptr;
    // The handler is started, not waited for. Its failure has no one to be
    // told to: the callers report nothing.
    g_app_info_launch_default_for_uri(link.toEncoded().constData(), nullptr, &error);
    g_clear_error(&error);
}
