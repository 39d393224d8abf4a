#pragma once
// Whole-file reading and writing, the file dialog and the program's folder.
// Paths are wide text, stored on disk as UTF-8.

#include <string>

namespace nvr {

// 1 only when exactly count bytes were read from the start of the file.
int ReadFileBytes(long long count, const std::wstring& path, void* buffer);
// Writes the bytes to a temporary file beside path and moves it over path
// only once all are written: 1, or 0 with no partial file and an earlier file
// at path as it was.
int WriteFileBytes(const std::wstring& path, const void* bytes, long long count);
// 0 when the file cannot be opened.
long long GetFileLength(const std::wstring& path);

// The file dialog (through the window layer's prompt hook): 1 with the chosen
// path, or 0 when cancelled. filter: "Text (*.txt)|*.txt||".
int BrowseFile(bool open, const std::wstring& defaultExt, const std::wstring& fileName,
               const std::wstring& filter, std::wstring& path);

// The running program's folder (where the host loads the plug-in from and the
// language files lie): 1, or 0 when it cannot be read.
int GetExeFolder(std::wstring& folder);
// The folder part of a path: "" when it has no "/".
std::wstring FolderOf(const std::wstring& path);

}  // namespace nvr
