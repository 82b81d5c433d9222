// The installer's own resources: the package stream, the zlib-compressed
// uninstaller and the rich texts travel inside its executable. Resource bytes
// are read in place; Windows keeps them mapped for the life of the process,
// so nothing here is copied or freed.
#pragma once

#include <cstddef>
#include <string>

struct ResourceData {
    const unsigned char* data;
    std::size_t size;
};

// Resource (type, id) of the installer's own module. Throws InstallError
// naming the failed call.
ResourceData LoadResourceData(int resourceId, const char* type);

// Resource ("RTF", id) as a text holding exactly its bytes, embedded zeros
// included.
std::string LoadTextResource(int resourceId);

// Inflates the zlib stream of resource ("BINARY", id) into the file at path,
// creating or truncating it. Crypto++'s exceptions pass through unchanged.
void ExtractZlibResource(const std::string& path, int resourceId);

// The inflated zlib stream of resource ("BINARY", id). Crypto++'s exceptions
// pass through unchanged.
std::string InflateZlibResource(int resourceId);
