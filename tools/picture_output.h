#pragma once

#include <string>
#include <vector>

#include <meshcsg/SingleMesh.h>

#include "render/picture.h"

// The tool's pictures (render/picture.h draws them): the `render` command,
// and the picture of a Boolean's result that --png asks for.

// Options of a picture as the user typed them: view "X,Y,Z" and size
// "WxH", "" when not given. Returns an empty string on success, else what
// is wrong, naming the option.
std::string ParsePictureOptions(const std::string& view, const std::string& size, PictureOptions* out);

// Throws ToolError unless `path` names a .png file.
void CheckPicturePath(const std::string& path);

// The mesh's positions and triangles, with no operand tags.
PictureMesh PictureMeshOf(const SingleMesh& mesh);

// Draws `mesh` and writes it to `path` atomically; throws ToolError naming
// the file when it cannot.
void WritePicture(const std::string& path, const PictureMesh& mesh, const PictureOptions& options);

// The picture of a Boolean's result, its triangles tinted by the operand
// they came from (render/operand_tags.h): the first operand in one tint,
// all the others in the second.
void WriteResultPicture(const std::string& path, const SingleMesh& result, const std::vector<const SingleMesh*>& operands,
                        const std::vector<std::string>& operandNames, PictureOptions options);

// meshcsg render FILE -o PICTURE: the file's meshes as one surface.
int RunRender(const std::string& path, const std::string& picture, const PictureOptions& options);

// meshcsg view FILE -o PAGE.html: one self-contained page that turns the
// file's meshes in the browser (view/view_page.h).
int RunView(const std::string& path, const std::string& page);
