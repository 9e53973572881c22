#pragma once

#include "Vantrello/cleanup/DuplicateGroup.h"
#include "Vantrello/cleanup/FeaturePrint.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Photos that look alike: bursts, near-identical shots, one picture saved in
// two formats. Each photo is compared with the 14 photos created after it;
// photos in one folder whose names differ only in their extension (Report.png
// and Report.PNG, IMG_1.HEIC and IMG_1.jpg) are joined whatever they look
// like; the rest of the name and the folder must match exactly, letter case
// included.

// Makes the print of one photo (by path); absent when it cannot be made.
// Called from several threads at once.
using FeaturePrintMaker = std::function<std::optional<FeaturePrint>(const QString &path)>;

// Groups of look-alike photos among `items` (kind similar; members oldest
// first; keeper the photo with the most pixels, then the larger file, then
// the oldest). Candidates: images under 60,000,000 bytes, not of the kinds
// text reading skips, that are distinct files (no symbolic links; one record
// per device and inode, the first in input order); at most the 4,000
// newest. Each group records what its members were before their prints were
// made (`DuplicateGroup::found`). Two photos are alike when
// their distance is strictly below `threshold`.
//
// Blocks until done; prints are made by the calling thread, joined by the
// background threads free at the moment.
// Progress: up to 0.9 while making prints (every 10th, in increasing order,
// from the worker threads), then 1.0. `progress` may be empty; `makePrint`
// defaults to featurePrint().
QList<DuplicateGroup> findLookAlikes(const QList<FileItem> &items, float threshold,
                                     const ProgressReport &progress,
                                     const FeaturePrintMaker &makePrint = {});
