// The one translation unit that compiles the stb libraries' implementations (image loading, PNG writing,
// TrueType rasterising); everything else includes the headers only.
#include "engine/render/Png.h"
#include "engine/render/PngAllocator.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif

// Only PNG is read (every image the game loads is one), through the allocator that caps what one decode may
// ask for, and never larger than the loader's own size limit.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_MAX_DIMENSIONS engine::PngLimits::c_MaxSide
#define STBI_MALLOC(bytes) engine::png_allocator::Allocate(bytes)
#define STBI_REALLOC(block, bytes) engine::png_allocator::Reallocate(block, bytes)
#define STBI_FREE(block) engine::png_allocator::Release(block)
#include <stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
