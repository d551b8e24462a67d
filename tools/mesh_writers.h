#pragma once

#include <string>

#include <meshcsg/SingleMesh.h>

// The tool's own mesh writers. Each writes exactly the vertices and
// triangles it is given, in their order, with every attribute the format can
// hold: nothing is merged, smoothed or generated (vertex sharing is what
// --weld decides before). Floats are written in the shortest text that
// reads back to the same float, or as raw bits in binary formats.
//
//   OBJ   positions, first colour set as RGB after the position, texture
//         coordinates, normals; one "o" object
//   OFF   positions and triangles
//   PLY   ASCII: positions, normals, texture coordinates (s, t), first
//         colour set as float red, green, blue, alpha
//   STL   binary: positions; each facet's normal is the unit normal of its
//         triangle's corners (zero for a triangle without area)
//   glTF  2.0, as JSON with a buffer file beside it (`bufferName`) or as one
//         binary .glb: positions, normals (scaled to unit length, as the
//         format asks; left out when one has no direction), texture
//         coordinates, two colour sets, 32-bit indices
//   3MF   core 3D model in a zip package: positions and triangles
//
// Each function writes the file `path` (and the glTF buffer beside it) and
// throws ToolError naming `path` when that fails.
void WriteObj(const std::string& path, const SingleMesh& mesh);
void WriteOff(const std::string& path, const SingleMesh& mesh);
void WritePly(const std::string& path, const SingleMesh& mesh);
void WriteStl(const std::string& path, const SingleMesh& mesh);
void WriteGltf(const std::string& path, const std::string& bufferName, const SingleMesh& mesh);
void WriteGlb(const std::string& path, const SingleMesh& mesh);
void Write3mf(const std::string& path, const SingleMesh& mesh);

// Shortest decimal text that reads back to exactly `v`.
std::string FloatText(float v);
