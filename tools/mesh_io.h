#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <meshcsg/SingleMesh.h>
#include <meshcsg/SuperMesh.h>

// Reading mesh files through the Open Asset Import Library (plain OBJ text
// through the tool's own reader, obj_reader.h, with the same result),
// writing them with the tool's own writers (mesh_writers.h).
//
// The format follows the file name's extension (case does not matter):
//
//   extension     read  written as
//   .obj          yes   Wavefront OBJ without a material file
//   .stl          yes   binary STL (ASCII and binary STL are both read)
//   .ply          yes   ASCII PLY
//   .off          yes   OFF
//   .gltf         yes   glTF 2 JSON with its buffer in OUT's stem + ".bin"
//   .glb          yes   binary glTF 2
//   .3mf          yes   3MF (positions and triangles only)
//
// Reading keeps the file's geometry: triangles and their corner order are
// taken as they stand; polygons with more than three corners are split into
// triangles, points and lines are dropped, and nothing is smoothed or
// generated. Vertices equal in position and in every attribute are merged
// (WeldVertices) and vertices no triangle uses are dropped, so that the
// corners a triangle shares with its neighbours are one vertex. Each mesh instance of the file's node tree becomes
// one SingleMesh, placed by its node's transform. A face cut off (fewer than
// three corners) or naming a vertex that does not exist is refused.

// Files are parsed in child processes. By default each is a fork of the
// caller; after ParseFilesWith(executable) each is a fresh start of that
// executable, which must begin its main() with RunReaderChildIfAsked. A
// fresh process inherits nothing that another thread of the caller held
// locked at the moment of the fork (a fork's child can wait for ever on such
// a lock), so a program that reads files from several threads wants it.
void ParseFilesWith(const std::string& executable);
// Whether files are parsed in fresh starts (ParseFilesWith), so that several
// threads may read at once.
bool ParsesInFreshProcesses();

// OBJ files of the plain kind nearly every mesh file is (obj_reader.h) are
// read in this process by the tool's own reader, which gives the same mesh
// as the import library; ReadPlainObjOwnWay(false) sends them through the
// import library too, as every other file.
void ReadPlainObjOwnWay(bool own);

// When argv is the start of such a reader child: parses the file, sets
// `exitCode` and returns true; else returns false and does nothing.
bool RunReaderChildIfAsked(int argc, char** argv, int* exitCode);

// True when files with the extension of `path` can be read, or written.
bool CanReadFormat(const std::string& path);
bool CanWriteFormat(const std::string& path);

// Throws ToolError naming `path` when it cannot be written as a mesh file
// (unknown extension, a directory).
void CheckWritablePath(const std::string& path);

// Reads every triangle mesh of the file into `out` (emptied first): the first
// one as it comes, every further one with meshType SingleMesh::kSolidPartType
// so that the super-mesh operation takes it as part of the same solid.
// Positions, normals, texture coordinates of channel 0 and up to two colour
// sets are carried; an attribute that the file lacks stays absent.
// A plain OBJ text is read in this process by the tool's own bounds-checked
// reader (when `maxMemory` is 0 or leaves room for it); every other file is
// parsed in a child process, so that a file that makes the
// import library crash or spin yields an error instead of taking the tool
// down; the child's memory is limited to `maxMemory` bytes, or when that is
// 0 to a limit derived from the file's size (parser_memory.h), and a header
// announcing more elements than the file can hold is refused before the
// parse. Throws ToolError naming the file: missing, not a regular file,
// unreadable, unknown format, parse failure, no triangles.
// `closedByIndex`, when given, tells whether the file's faces by its own
// vertex numbers make a closed manifold (OBJ and text OFF; false for other
// formats): the reader merges vertices at one position, which makes a solid
// that touches itself along an edge look non-manifold afterwards.
void ReadMeshFile(const std::string& path, SuperMesh& out, uint64_t maxMemory = 0, bool* closedByIndex = nullptr);

// The same for an operand, which may be the empty solid: a file that holds
// no triangles (an empty result written by the tool, say) leaves `out` empty
// and gives false; every other fault throws as above.
bool ReadMeshFileOrEmpty(const std::string& path, SuperMesh& out, uint64_t maxMemory = 0,
                         bool* closedByIndex = nullptr);

// The solid a file stands for: all of its meshes together, as the
// super-mesh operation gathers them (the first, then every further one of
// meshType SingleMesh::kSolidPartType).
SingleMesh GatherSolid(const SuperMesh& file);

// Writes `mesh` (triangleArray only) with every attribute it has. The file
// and any companion file are written into a temporary directory beside
// `path` and renamed into place, so `path` is either left as it was or
// replaced by the complete new file. Throws ToolError naming the file.
void WriteMeshFile(const std::string& path, const SingleMesh& mesh);

// The same, running `alongside` on another thread while the file's text is
// made; it has ended before the file is put in place, and what it throws
// fails the writing as the writer's own fault would (the file is not put in
// place). Where no thread can be started it runs first, on this one.
void WriteMeshFileWhile(const std::string& path, const SingleMesh& mesh, const std::function<void()>& alongside);
