// GL object owners: each object is deleted exactly when its last owner lets it
// go, never while an owner still holds it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

#include "gfx/gl_object.h"
#include "gl_harness.h"

namespace tolvan {
namespace {

class GlObjectTest : public test::GlTest {};

// A buffer name that is an object (bound once), owned by a new GlBuffer.
GlBuffer bound_buffer() {
  GlBuffer buffer = GlBuffer::generate();
  glBindBuffer(GL_ARRAY_BUFFER, buffer.get());
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return buffer;
}

bool is_buffer(GLuint name) { return name != 0 && glIsBuffer(name) == GL_TRUE; }

TEST_F(GlObjectTest, AnObjectLivesExactlyAsLongAsItsOwner) {
  struct Case {
    const char* name;
    // Does something to the owners a and b (each holding a bound buffer).
    std::function<void(std::optional<GlBuffer>& a, std::optional<GlBuffer>& b)> act;
    bool a_alive;  // a's first object still exists
    bool b_alive;  // b's first object still exists
  };
  const Case cases[] = {
      {"both kept", [](auto&, auto&) {}, true, true},
      {"a destroyed", [](auto& a, auto&) { a.reset(); }, false, true},
      {"a moved into a new owner", [](auto& a, auto&) { GlBuffer moved(std::move(*a)); }, false,
       true},
      {"a moved into a new owner that is kept",
       [](auto& a, auto& b) {
         b.reset();
         b.emplace(std::move(*a));
       },
       true, false},
      {"a moved onto b", [](auto& a, auto& b) { *b = std::move(*a); }, true, false},
      {"a moved onto b, then a destroyed",
       [](auto& a, auto& b) {
         *b = std::move(*a);
         a.reset();
       },
       true, false},
      {"a reset to nothing", [](auto& a, auto&) { a->reset(); }, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<GlBuffer> a = bound_buffer();
    std::optional<GlBuffer> b = bound_buffer();
    const GLuint a_name = a->get();
    const GLuint b_name = b->get();
    ASSERT_TRUE(is_buffer(a_name));
    ASSERT_TRUE(is_buffer(b_name));
    c.act(a, b);
    EXPECT_EQ(is_buffer(a_name), c.a_alive);
    EXPECT_EQ(is_buffer(b_name), c.b_alive);
    a.reset();
    b.reset();
    EXPECT_FALSE(is_buffer(a_name));
    EXPECT_FALSE(is_buffer(b_name));
  }
}

}  // namespace
}  // namespace tolvan
