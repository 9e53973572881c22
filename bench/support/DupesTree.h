#pragma once

#include <QString>

// A generated tree for the duplicate finders' benchmark: `fileCount` files in
// nested folders (100 per folder) with random contents of varied sizes
// (mostly small, a few of several megabytes), among them exact copies of
// earlier files, files of an earlier file's size with other contents, and
// files whose first 64 KiB match an earlier file but whose ends differ; and
// every 40th folder a copy of an earlier folder (a true copy, one with one
// byte changed, or one with a hidden file of its own that copies nothing).
// No packages, no empty files. The same seed gives the same tree. With
// `largest` above 0 no new random file is longer than that (a tree of many
// files for a small disk: copies and look-alikes follow the files they
// copy). Returns false when a file cannot be written.
bool generateDupesTree(const QString &folder, int fileCount, unsigned seed = 1, qint64 largest = 0);

// `count` generated photos (JPEG, 2048 × 1536: gradients, shapes and noise)
// in `folder`, a tenth of them changed copies (resized or brightened) of
// another. Returns false when a file cannot be written.
bool generateBenchPhotos(const QString &folder, int count, unsigned seed = 1);
