// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <filesystem>
#include <string>

// Paths as the file system spells them: on Unix a name is bytes, which need be no valid UTF-8,
// and the text a window shows for it cannot always be turned back into the same bytes. The
// windows keep these bytes to list, enter and write into such directories. On Windows a name is
// UTF-16 and these bytes are its UTF-8, the engine's text of paths there (path_text.h).
//
// The paths that the functions below give are absolute, with '/' between names and no '/' at
// the end but in the root, except where a function says otherwise.

/// The path that the bytes `path` spell, for the engine and the standard library.
std::filesystem::path FileSystemPath(const QByteArray& path);

/// The bytes that spell `path` as it stands (relative or absolute), with '/' between names.
QByteArray NativePathOf(const std::filesystem::path& path);

/// The text a window shows for the bytes `path`: on Unix bytes that are no valid UTF-8 show as
/// replacement characters.
QString ShownPath(const QByteArray& path);

/// The bytes of a path that a user typed or a dialog gave as text, as it stands.
QByteArray NativePathOf(const QString& text);

/// The text a window shows for a message of the engine, which names paths as path_text.h does.
QString ShownText(const std::string& text);

/// `path` with the separators that the platform shows ('\' on Windows), for the engine's runs
/// and the window's texts.
QByteArray WithNativeSeparators(const QByteArray& path);

/// Whether `path` is `root` or lies below it; on Windows letters match in either case.
bool IsInside(const QByteArray& path, const QByteArray& root);

/// The root of the absolute `path`: "/" on Unix, its drive's root such as "C:/" on Windows.
QByteArray NativeRootOf(const QByteArray& path);

/// `path` made absolute against the current directory, without ".", ".." and repeated '/'.
/// Empty when `path` is relative and the current directory is gone.
QByteArray AbsoluteNativePath(const QByteArray& path);

/// Whether `path` is a root: "/", or a drive's root such as "C:/" on Windows.
bool IsNativeRoot(const QByteArray& path);

/// The directory that holds `path`; a root for a root.
QByteArray NativeParent(const QByteArray& path);

/// `directory` and `name` joined by one '/'.
QByteArray NativeChild(const QByteArray& directory, const QByteArray& name);

/// Whether `path` is a directory whose entries can be read.
bool CanListDirectory(const QByteArray& path);

/// The names of the subdirectories of `directory`, hidden ones and links to directories too, in
/// the order of their shown names; none when it cannot be listed.
QByteArrayList NativeSubdirectories(const QByteArray& directory);

/// The current directory; when it has been removed, the path it had.
QByteArray CurrentNativeDirectory();

/// The directory to start in: the current directory, or when that cannot be listed (removed,
/// unreadable) the nearest directory above it that can, else the home directory.
QByteArray StartDirectory();
