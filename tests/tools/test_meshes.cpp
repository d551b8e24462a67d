/*
 * Builds test meshes as plain arrays, writes them out and reads them back as the same arrays, so
 * that a test can compare what it put in with what came out. The generators give indexed triangles
 * wound outward. These go either through an aiScene and an exporter, or straight into OBJ text.
 * Reading fills the same TestMesh form, and the comparison then expands indices into corner
 * values, so vertex numbering and triangle order no longer matter. The functions share no state;
 * what ties them together is that a non-empty attribute array runs parallel to the positions.
 */
#include "test_meshes.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

// The result has 2 * sides vertices and 4 * sides - 4 triangles: two per side wall and sides - 2
// per cap. With 6 sides that is 12 vertices and 20 triangles. Walls and caps index the same
// vertices, which is what closes the surface. Needs at least 3 sides.
TestMesh StripCappedCylinder(float cx, float cy, float r, float z0, float h, int sides, double phase)
{
    TestMesh m;
    // Corner j puts its bottom vertex at index 2j and its top vertex at 2j + 1; the two lambdas
    // below rely on this interleaving.
    for (int j = 0; j < sides; ++j) {
        const double a = phase + 2.0 * 3.14159265358979323846 * j / sides;
        const float x = cx + r * float(std::cos(a)), y = cy + r * float(std::sin(a));
        m.positions.push_back({x, y, z0});
        m.positions.push_back({x, y, z0 + h});
    }
    // The modulo makes the last wall end on corner 0 again instead of running past the array.
    auto bot = [&](int j) { return unsigned(2 * (j % sides)); };
    auto top = [&](int j) { return unsigned(2 * (j % sides) + 1); };
    for (int j = 0; j < sides; ++j) {
        m.triangles.push_back({bot(j), bot(j + 1), top(j + 1)});
        m.triangles.push_back({bot(j), top(j + 1), top(j)});
    }
    // The cap is cut by a zigzag between two ends that close in on each other. With 6 corners the
    // top triangles are (0,1,5), (1,4,5), (1,2,4) and (2,3,4); then i = 2 and k = 3 are neighbours
    // and nothing is left to cut.
    int i = 0, k = sides - 1;
    for (bool low = true; k - i > 1; low = !low) {
        const int b = low ? i + 1 : k - 1;
        // Since i < b < k runs anticlockwise seen from above, this order faces up; the bottom cap
        // swaps the last two corners to face down.
        m.triangles.push_back({top(i), top(b), top(k)});
        m.triangles.push_back({bot(i), bot(k), bot(b)});
        if (low)
            ++i;
        else
            --k;
    }
    return m;
}

// Both forms give the same 12 triangles in the same order. They differ in sharing: 24 vertices
// with attributes, 8 without.
TestMesh Box(std::array<float, 3> lo, std::array<float, 3> hi, bool attributes)
{
    TestMesh m;
    // Faces as (axis, positive side, in-face axes u and v with u x v outward).
    const int faces[6][4] = {{0, 1, 1, 2}, {0, 0, 2, 1}, {1, 1, 2, 0}, {1, 0, 0, 2}, {2, 1, 0, 1}, {2, 0, 1, 0}};
    // Bit 0 of a shared corner's index picks hi in x, bit 1 in y and bit 2 in z, so corner 5 is
    // (hi, lo, hi).
    if (!attributes) {
        for (int i = 0; i < 8; ++i)
            m.positions.push_back({(i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]});
    }
    for (int f = 0; f < 6; ++f) {
        const int axis = faces[f][0], u = faces[f][2], v = faces[f][3];
        const bool positive = faces[f][1] == 1;
        // Corners go round the face as (0,0), (1,0), (1,1), (0,1) in u and v. As u x v points
        // outward, both halves of the split along corners 0 and 2 do too.
        const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
        unsigned corner[4];
        for (int c = 0; c < 4; ++c) {
            std::array<float, 3> p{};
            p[axis] = positive ? hi[axis] : lo[axis];
            p[u] = us[c] > 0 ? hi[u] : lo[u];
            p[v] = vs[c] > 0 ? hi[v] : lo[v];
            if (attributes) {
                corner[c] = unsigned(m.positions.size());
                m.positions.push_back(p);
                std::array<float, 3> n{};
                n[axis] = positive ? 1.0f : -1.0f;
                m.normals.push_back(n);
                m.texcoords.push_back({us[c] * 0.5f + 0.25f, vs[c] * 0.25f});
                // Channel values 0 and 1 only in the first set: PLY keeps 8 bits.
                m.colours[0].push_back({float(f & 1), float((f >> 1) & 1), float(c & 1), 1.0f});
                // Blue grows by 0.125 per face, from 0 to 0.625, so this set tells all six faces
                // apart, while the first set's red and green repeat after four.
                m.colours[1].push_back({0.25f * float(c), 0.5f, 0.125f * float(f), 0.75f});
            } else {
                // Rebuilds the shared corner's index from its coordinates. Exact comparison works
                // because each coordinate was copied from lo or hi, not computed.
                int index = 0;
                for (int k = 0; k < 3; ++k)
                    if (p[k] == hi[k])
                        index |= 1 << k;
                corner[c] = unsigned(index);
            }
        }
        m.triangles.push_back({corner[0], corner[1], corner[2]});
        m.triangles.push_back({corner[0], corner[2], corner[3]});
    }
    return m;
}

// The scene owns all that is hung on it and frees it when the unique_ptr goes, also when the
// export throws. Its destructors use delete and delete[], so each piece must come from the
// matching new.
void WriteWithImporterLibrary(const std::string& path, const std::string& exporterId,
                              const std::vector<TestMesh>& meshes, const std::vector<std::array<float, 3>>& offsets)
{
    auto scene = std::make_unique<aiScene>();
    scene->mRootNode = new aiNode("root");
    scene->mRootNode->mNumChildren = unsigned(meshes.size());
    scene->mRootNode->mChildren = new aiNode*[meshes.size()];
    scene->mNumMeshes = unsigned(meshes.size());
    scene->mMeshes = new aiMesh*[meshes.size()];
    // A mesh's material index starts at 0, so this one default material serves them all.
    scene->mNumMaterials = 1;
    scene->mMaterials = new aiMaterial*[1]{new aiMaterial()};
    for (size_t i = 0; i < meshes.size(); ++i) {
        const TestMesh& t = meshes[i];
        aiNode* node = new aiNode("part" + std::to_string(i));
        node->mParent = scene->mRootNode;
        node->mNumMeshes = 1;
        node->mMeshes = new unsigned[1]{unsigned(i)};
        // A node beyond the end of offsets keeps its identity transform, so the list may be
        // shorter than the meshes. The vertices themselves are not moved.
        if (i < offsets.size())
            aiMatrix4x4::Translation(aiVector3D(offsets[i][0], offsets[i][1], offsets[i][2]), node->mTransformation);
        scene->mRootNode->mChildren[i] = node;

        aiMesh* m = new aiMesh();
        scene->mMeshes[i] = m;
        m->mName = "part" + std::to_string(i);
        m->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
        const size_t nv = t.positions.size();
        m->mNumVertices = unsigned(nv);
        m->mVertices = new aiVector3D[nv];
        for (size_t v = 0; v < nv; ++v)
            m->mVertices[v] = aiVector3D(t.positions[v][0], t.positions[v][1], t.positions[v][2]);
        // Arrays left null tell the exporter that the attribute is absent. A non-empty one is read
        // for all nv vertices, so it must be as long as the positions.
        if (!t.normals.empty()) {
            m->mNormals = new aiVector3D[nv];
            for (size_t v = 0; v < nv; ++v)
                m->mNormals[v] = aiVector3D(t.normals[v][0], t.normals[v][1], t.normals[v][2]);
        }
        if (!t.texcoords.empty()) {
            m->mTextureCoords[0] = new aiVector3D[nv];
            // Texture coordinates are stored as 3D vectors; the count says that only u and v are
            // meaningful.
            m->mNumUVComponents[0] = 2;
            for (size_t v = 0; v < nv; ++v)
                m->mTextureCoords[0][v] = aiVector3D(t.texcoords[v][0], t.texcoords[v][1], 0);
        }
        for (int s = 0; s < 2; ++s)
            if (!t.colours[s].empty()) {
                m->mColors[s] = new aiColor4D[nv];
                for (size_t v = 0; v < nv; ++v)
                    m->mColors[s][v] =
                        aiColor4D(t.colours[s][v][0], t.colours[s][v][1], t.colours[s][v][2], t.colours[s][v][3]);
            }
        m->mNumFaces = unsigned(t.triangles.size());
        m->mFaces = new aiFace[t.triangles.size()];
        for (size_t f = 0; f < t.triangles.size(); ++f) {
            m->mFaces[f].mNumIndices = 3;
            m->mFaces[f].mIndices = new unsigned[3]{t.triangles[f][0], t.triangles[f][1], t.triangles[f][2]};
        }
    }
    Assimp::Exporter exporter;
    if (exporter.Export(scene.get(), exporterId, path, 0) != aiReturn_SUCCESS)
        throw std::runtime_error("cannot write " + path + ": " + exporter.GetErrorString());
}

std::string ObjText(const std::vector<TestMesh>& meshes)
{
    std::string text;
    // OBJ numbers vertices from 1 and across the whole file, not per object. After a first box of
    // 8 vertices, the second one's index 0 is written as 9.
    unsigned base = 1;
    char buf[128];
    for (size_t i = 0; i < meshes.size(); ++i) {
        text += "o part" + std::to_string(i) + "\n";
        for (const auto& p : meshes[i].positions) {
            // Nine significant digits are enough for a float to read back as the same value.
            std::snprintf(buf, sizeof buf, "v %.9g %.9g %.9g\n", p[0], p[1], p[2]);
            text += buf;
        }
        for (const auto& t : meshes[i].triangles) {
            std::snprintf(buf, sizeof buf, "f %u %u %u\n", t[0] + base, t[1] + base, t[2] + base);
            text += buf;
        }
        base += unsigned(meshes[i].positions.size());
    }
    return text;
}

std::vector<TestMesh> ReadWithImporterLibrary(const std::string& path)
{
    Assimp::Importer importer;
    // Validation is the only step requested, so vertices are not joined and polygons are not split
    // here. The importer owns the scene, hence the copy into TestMesh before it goes out of scope.
    const aiScene* scene = importer.ReadFile(path, aiProcess_ValidateDataStructure);
    if (!scene)
        throw std::runtime_error("cannot read " + path + ": " + importer.GetErrorString());
    std::vector<TestMesh> out;
    // Meshes are taken from the scene's flat list, without walking the nodes, so positions stay in
    // mesh coordinates with no node transform applied.
    for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
        const aiMesh* m = scene->mMeshes[i];
        TestMesh t;
        for (unsigned v = 0; v < m->mNumVertices; ++v) {
            t.positions.push_back({m->mVertices[v].x, m->mVertices[v].y, m->mVertices[v].z});
            if (m->mNormals)
                t.normals.push_back({m->mNormals[v].x, m->mNormals[v].y, m->mNormals[v].z});
            if (m->mTextureCoords[0])
                t.texcoords.push_back({m->mTextureCoords[0][v].x, m->mTextureCoords[0][v].y});
            for (int s = 0; s < 2; ++s)
                if (m->mColors[s])
                    t.colours[s].push_back({m->mColors[s][v].r, m->mColors[s][v].g, m->mColors[s][v].b,
                                            m->mColors[s][v].a});
        }
        // Faces with any other number of corners, such as points or lines, are left out.
        for (unsigned f = 0; f < m->mNumFaces; ++f)
            if (m->mFaces[f].mNumIndices == 3)
                t.triangles.push_back({m->mFaces[f].mIndices[0], m->mFaces[f].mIndices[1], m->mFaces[f].mIndices[2]});
        out.push_back(t);
    }
    return out;
}

// Values are compared exactly, without tolerance, and repeated triangles stay repeated. The
// starting corner counts: (a, b, c) and (b, c, a) are different entries.
std::vector<std::array<Corner, 3>> TriangleSet(const std::vector<TestMesh>& meshes, const Kept& kept)
{
    std::vector<std::array<Corner, 3>> set;
    for (const TestMesh& m : meshes)
        for (const auto& t : m.triangles) {
            std::array<Corner, 3> tri;
            for (int k = 0; k < 3; ++k) {
                const unsigned v = t[k];
                Corner& c = tri[k];
                c.insert(c.end(), m.positions[v].begin(), m.positions[v].end());
                // The checked at() makes a kept attribute that the mesh lacks throw instead of
                // passing unnoticed.
                if (kept.normals)
                    c.insert(c.end(), m.normals.at(v).begin(), m.normals.at(v).end());
                if (kept.texcoords)
                    c.insert(c.end(), m.texcoords.at(v).begin(), m.texcoords.at(v).end());
                // colourSets may be at most 2, the number of sets a TestMesh holds. With normals,
                // texture coordinates and one set without alpha, a corner has 3 + 3 + 2 + 3 = 11
                // values.
                for (int s = 0; s < kept.colourSets; ++s)
                    c.insert(c.end(), m.colours[s].at(v).begin(), m.colours[s].at(v).begin() + (kept.colourAlpha ? 4 : 3));
            }
            set.push_back(tri);
        }
    std::sort(set.begin(), set.end());
    return set;
}
