// Pictures through the tool: `meshcsg render` and --png on a Boolean. The
// PNG is decoded here and searched for the open-edge colour (magenta).

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "test_meshes.h"
#include "tool_runner.h"

namespace {

// Pixels are tightly packed, three bytes each in red, green, blue order. After a failed read the
// size is 0 and rgb is empty, so each count below returns 0; a test that expects a count of 0 must
// therefore check the size first.
struct Decoded {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    // Exact match on all three channels, so a pixel blended with its neighbours doesn't count.
    // Writing the bound as i + 2 < size avoids the unsigned wrap that size - 2 would give on an
    // empty buffer.
    int64_t count(uint8_t r, uint8_t g, uint8_t b) const
    {
        int64_t n = 0;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3)
            n += rgb[i] == r && rgb[i + 1] == g && rgb[i + 2] == b;
        return n;
    }
    // Pixels whose blue exceeds red by far (the first operand's tint), and the reverse (the second's).
    int64_t bluish() const
    {
        int64_t n = 0;
        // The bytes are promoted to int before the addition, so red 230 asks for blue above 270
        // and never matches instead of wrapping round.
        for (size_t i = 0; i + 2 < rgb.size(); i += 3)
            n += rgb[i + 2] > rgb[i] + 40;
        return n;
    }
    // The green floor keeps pure red out, and magenta (255, 0, 255) fails both conditions, so open
    // edges can't be mistaken for the second operand's tint.
    int64_t orange() const
    {
        int64_t n = 0;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3)
            n += rgb[i] > rgb[i + 2] + 80 && rgb[i + 1] > 40;
        return n;
    }
};

// Width and height are filled in last, so a nonzero width tells the caller that the whole picture
// was decoded.
Decoded ReadPng(const std::string& path)
{
    Decoded d;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return d;
    // The format has to be set before the buffer is sized: PNG_IMAGE_SIZE depends on it and here
    // gives width x height x 3 bytes.
    image.format = PNG_FORMAT_RGB;
    d.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 asks libpng for rows without padding, which is what lets the counters step
    // through the buffer three bytes at a time.
    if (!png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr)) {
        d.rgb.clear();
        return d;
    }
    d.width = int(image.width);
    d.height = int(image.height);
    return d;
}

TestMesh OpenBox()
{
    TestMesh m = Box({0, 0, 0}, {1, 1, 1}, false);
    m.triangles.resize(m.triangles.size() - 2);  // one face gone
    return m;
}

}  // namespace

TEST(ToolRender, OpenEdgesInTheOpenEdgeColourNoneOnAClosedBox)
{
    ScratchDir dir;
    WriteText(dir.file("closed.obj"), ObjText({Box({0, 0, 0}, {1, 1, 1}, false)}));
    WriteText(dir.file("open.obj"), ObjText({OpenBox()}));
    for (const char* view : {"", "0,0,-1", "-2,1,0.5"}) {
        SCOPED_TRACE(view);
        std::vector<std::string> extra;
        // The option is added only when there is a direction to give; otherwise the run uses the
        // tool's default view.
        if (*view)
            extra = {"--view", view};
        std::vector<std::string> closedArgs = {"render", dir.file("closed.obj"), "-o", dir.file("closed.png")};
        std::vector<std::string> openArgs = {"render", dir.file("open.obj"), "-o", dir.file("open.png")};
        closedArgs.insert(closedArgs.end(), extra.begin(), extra.end());
        openArgs.insert(openArgs.end(), extra.begin(), extra.end());
        ToolRun r = RunTool(closedArgs);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        r = RunTool(openArgs);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const Decoded closed = ReadPng(dir.file("closed.png")), open = ReadPng(dir.file("open.png"));
        // 800 x 600 is the size drawn without --size. The check also guards the zero count below,
        // which an undecoded picture would pass.
        ASSERT_EQ(closed.width, 800);
        ASSERT_EQ(closed.height, 600);
        EXPECT_EQ(closed.count(255, 0, 255), 0);
        // Four edges of a unit square seen across most of the picture: hundreds of pixels.
        EXPECT_GT(open.count(255, 0, 255), 400);
    }
}

TEST(ToolRender, SameFileSameBytes)
{
    ScratchDir dir;
    WriteText(dir.file("open.obj"), ObjText({OpenBox(), Box({2, 0, 0}, {3, 2, 1}, false)}));
    for (const char* name : {"one.png", "two.png"}) {
        // The two runs differ only in the output name, so equal bytes also show that the name
        // doesn't get into the picture.
        const ToolRun r = RunTool({"render", dir.file("open.obj"), "-o", dir.file(name), "--size", "300x200"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    const std::string one = ReadText(dir.file("one.png"));
    // Without this, two empty files would compare equal and pass.
    EXPECT_GT(one.size(), 100u);
    EXPECT_EQ(one, ReadText(dir.file("two.png")));
    EXPECT_EQ(ReadPng(dir.file("one.png")).width, 300);
}

TEST(ToolRender, BooleanDrawsItsResultInTwoTints)
{
    ScratchDir dir;
    // B enters the block through its top at z = 1 and reaches down to z = 0.5, leaving a 1 x 1
    // pocket half a unit deep. The view has to show that top side for B's tint to be seen.
    WriteText(dir.file("a.obj"), ObjText({Box({0, 0, 0}, {2, 2, 1}, false)}));
    WriteText(dir.file("b.obj"), ObjText({Box({0.5f, 0.5f, 0.5f}, {1.5f, 1.5f, 2}, false)}));
    const ToolRun r = RunTool({"difference", dir.file("a.obj"), dir.file("b.obj"), "-o", dir.file("r.obj"), "--png",
                               dir.file("r.png"), "--view", "1,-1,2"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Decoded d = ReadPng(dir.file("r.png"));
    ASSERT_GT(d.width, 0);
    EXPECT_EQ(d.count(255, 0, 255), 0);  // a closed result
    EXPECT_GT(d.bluish(), 10000);        // the block
    EXPECT_GT(d.orange(), 1000);         // the pocket's walls and floor, from B
}

TEST(ToolRender, BadPicturesAndOptionsAreRefused)
{
    ScratchDir dir;
    WriteText(dir.file("a.obj"), ObjText({Box({0, 0, 0}, {1, 1, 1}, false)}));
    // Malformed or unacceptable option values give exit code 2, while file problems, including a
    // picture name with the wrong extension, give 1. In each case standard error must contain the
    // text in says.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"render", dir.file("a.obj"), "-o", dir.file("a.obj.out")}, 1, ".png"},
        {{"render", dir.file("missing.obj"), "-o", dir.file("m.png")}, 1, "missing.obj"},
        {{"render", dir.file("a.obj"), "-o", dir.file("v.png"), "--view", "0,0,0"}, 2, "--view"},
        {{"render", dir.file("a.obj"), "-o", dir.file("v.png"), "--view", "1,2"}, 2, "--view"},
        {{"render", dir.file("a.obj"), "-o", dir.file("s.png"), "--size", "100000x20"}, 2, "--size"},
        {{"render", dir.file("a.obj"), "-o", dir.file("s.png"), "--size", "12x"}, 2, "--size"},
        {{"render", dir.file("a.obj"), "-o", dir.file("nodir/s.png")}, 1, "s.png"},
        {{"union", dir.file("a.obj"), dir.file("a.obj"), "-o", dir.file("u.obj"), "--png", dir.file("u.jpg")}, 1,
         ".png"},
    };
    for (const auto& c : cases) {
        const ToolRun r = RunTool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_FALSE(FileExists(dir.file("u.obj")));  // the picture's path is checked before the work
}

// Checks that the page is repeatable, needs no outside script or stylesheet, and carries the
// mesh's open edges both as a count and as index data.
TEST(ToolView, OnePageWithThreeJsInsideAndTheOpenEdges)
{
    ScratchDir dir;
    WriteText(dir.file("open.obj"), ObjText({OpenBox()}));
    for (const char* name : {"one.html", "two.html"}) {
        const ToolRun r = RunTool({"view", dir.file("open.obj"), "-o", dir.file(name)});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    const std::string page = ReadText(dir.file("one.html"));
    EXPECT_EQ(page, ReadText(dir.file("two.html")));
    EXPECT_NE(page.find("Three.js Authors"), std::string::npos);  // the library itself, not a link to it
    EXPECT_EQ(page.find("<script src"), std::string::npos);
    EXPECT_EQ(page.find("<link"), std::string::npos);
    // Two script elements, each closed once: nothing inside them ends one early.
    size_t closers = 0;
    // The search leaves out the closing bracket because a browser can end a script at "</script"
    // followed by a space or slash as well. Such text inside the library or the mesh data would
    // raise the count above 2.
    for (size_t at = page.find("</script"); at != std::string::npos; at = page.find("</script", at + 1))
        ++closers;
    EXPECT_EQ(closers, 2u);
    EXPECT_NE(page.find("4 open edges"), std::string::npos);
    // The four open edges as eight vertex indices.
    const size_t open = page.find("\nopen: [");
    ASSERT_NE(open, std::string::npos);
    // The marker is 8 characters long including its newline, so this takes just the text between
    // the brackets. Four edges with two ends each make eight indices, hence seven commas.
    const std::string list = page.substr(open + 8, page.find(']', open) - open - 8);
    EXPECT_EQ(std::count(list.begin(), list.end(), ','), 7);

    // A corner that is not a number becomes a number the page can hold.
    WriteText(dir.file("nan.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nv nan 0 0\nf 1 2 3\nf 1 2 4\n");
    // The second face uses the bad corner, so dropping unused vertices would not get rid of it.
    // Refusing the file is accepted too; the page is examined only if one was written.
    const ToolRun nan = RunTool({"view", dir.file("nan.obj"), "-o", dir.file("nan.html")});
    if (nan.exitCode == 0) {
        const std::string p = ReadText(dir.file("nan.html"));
        // Starting at the mesh data keeps earlier page text out of the search. If the marker were
        // absent, substr would throw and the test would fail.
        const std::string data = p.substr(p.find("const MESH"));
        // The first "nan" must be the start of the file name; a coordinate written as nan ahead of
        // it would be found at a smaller offset.
        EXPECT_EQ(data.find("nan"), data.find("nan.obj"));  // only in the title
    }

    const ToolRun bad = RunTool({"view", dir.file("open.obj"), "-o", dir.file("page.png")});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find(".html"), std::string::npos);
}
