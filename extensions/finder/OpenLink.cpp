#include "OpenLink.h"

#include <gio/gio.h>

void openLink(const QUrl &link)
{
    GError *error = nullptr;
    // The handler is started, not waited for. Its failure has no one to be
    // told to: the entries report nothing.
    g_app_info_launch_default_for_uri(link.toEncoded().constData(), nullptr, &error);
    g_clear_error(&error);
}
