#pragma once
// The image decoder's allocator (stb_image is compiled to use it, src/engine/StbImpl.cpp). While a PNG is
// decoded it refuses any block larger than the file's checked header can need, so compressed data that
// inflates far beyond the image's size fails cleanly instead of growing a buffer towards gigabytes.
#include <cstddef>

namespace engine::png_allocator {

void* Allocate(size_t bytes);
void* Reallocate(void* block, size_t bytes);
void Release(void* block);

} // namespace engine::png_allocator
