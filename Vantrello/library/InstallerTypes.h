#pragma once

#include <QStringList>

// The extensions (lower case, as FileItem::ext() gives them) of this
// platform's own installers: Debian and RPM packages, AppImages, Flatpak
// bundles and references, Snaps and self-extracting ".run" installers. Where
// an installer type is asked for, these count beside the disk images and
// packages of the other platform.
const QStringList &platformInstallerExtensions();
