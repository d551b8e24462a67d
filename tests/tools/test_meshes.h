#pragma once

#include <array>
#include <string>
#include <vector>

// Small meshes for the tool's tests, written to files with the import
// library's writers or as text, and read back from what the tool wrote.

struct TestMesh {
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 3>> normals;   // empty or one per position
    std::vector<std::array<float, 2>> texcoords; // empty or one per position
    std::vector<std::array<float, 4>> colours[2];
    std::vector<std::array<unsigned, 3>> triangles;
};

// Axis-aligned box from lo to hi, wound outward; four vertices per face
// when `attributes` is set (normals, texture coordinates and two colour sets
// that differ per face), else eight shared corners without attributes.
TestMesh Box(std::array<float, 3> lo, std::array<float, 3> hi, bool attributes);

// A closed cylinder about the vertical line through (cx, cy), from z0 up by
// h, its corners turned by `phase`, its caps cut into a strip of slivers
// across the diameter, as mesh exporters write a polygon face.
TestMesh StripCappedCylinder(float cx, float cy, float r, float z0, float h, int sides, double phase);

// Writes one file with every mesh as a node of its own, in the format of
// the exporter id ("objnomtl", "stl", "ply", "gltf2", "glb2", "3mf", ...);
// node i is moved by offsets[i] when given.
void WriteWithImporterLibrary(const std::string& path, const std::string& exporterId,
                              const std::vector<TestMesh>& meshes,
                              const std::vector<std::array<float, 3>>& offsets = {});

// OBJ text with positions and triangles only; each mesh an object ("o").
std::string ObjText(const std::vector<TestMesh>& meshes);

// Every mesh of the file, as the import library reads it without changes.
std::vector<TestMesh> ReadWithImporterLibrary(const std::string& path);

// What a round trip must keep: the attributes to compare.
struct Kept {
    bool normals = false;
    bool texcoords = false;
    int colourSets = 0;
    bool colourAlpha = true;
};

// One triangle as its three corners, each corner the kept values in corner
// order; sorted, so that two meshes with the same triangles in any order and
// any vertex sharing compare equal.
using Corner = std::vector<float>;
std::vector<std::array<Corner, 3>> TriangleSet(const std::vector<TestMesh>& meshes, const Kept& kept);
