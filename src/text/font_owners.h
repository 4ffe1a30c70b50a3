#pragma once
// Owners of the fontconfig, FreeType and HarfBuzz objects the font system makes:
// each is destroyed by its library's own call when its owner goes, so no path
// (an early return, a failed load) needs a destroy call of its own.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <memory>

namespace tolvan {

// A unique_ptr deleter that calls the library's destroy function.
template <auto Destroy>
struct DestroyWith {
  template <typename T>
  void operator()(T* object) const {
    Destroy(object);
  }
};

using FcPatternPtr = std::unique_ptr<FcPattern, DestroyWith<&FcPatternDestroy>>;
using FcCharSetPtr = std::unique_ptr<FcCharSet, DestroyWith<&FcCharSetDestroy>>;
using FcFontSetPtr = std::unique_ptr<FcFontSet, DestroyWith<&FcFontSetDestroy>>;
// A face goes before the library that made it (FT_Done_FreeType would free it).
using FtLibraryPtr = std::unique_ptr<FT_LibraryRec_, DestroyWith<&FT_Done_FreeType>>;
using FtFacePtr = std::unique_ptr<FT_FaceRec_, DestroyWith<&FT_Done_Face>>;
using HbBlobPtr = std::unique_ptr<hb_blob_t, DestroyWith<&hb_blob_destroy>>;
using HbFacePtr = std::unique_ptr<hb_face_t, DestroyWith<&hb_face_destroy>>;
using HbFontPtr = std::unique_ptr<hb_font_t, DestroyWith<&hb_font_destroy>>;
using HbBufferPtr = std::unique_ptr<hb_buffer_t, DestroyWith<&hb_buffer_destroy>>;

// A claim on fontconfig's global state. The state is released (FcFini) when the
// last claim goes, so a finished program leaves no fontconfig memory behind,
// which leak checkers would report. Every fontconfig object must be gone by
// then. The count is not atomic: font systems are made and ended on one thread.
class FontconfigClaim {
 public:
  FontconfigClaim() { ++claims_; }
  ~FontconfigClaim() {
    if (--claims_ == 0) FcFini();
  }
  FontconfigClaim(const FontconfigClaim&) = delete;
  FontconfigClaim& operator=(const FontconfigClaim&) = delete;

 private:
  inline static int claims_ = 0;
};

}  // namespace tolvan
