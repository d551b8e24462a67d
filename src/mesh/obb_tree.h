#pragma once
// The host's OBB tree over one mesh's triangles, owned: built from the mesh
// in one step and freed with the object.

#include <meshcsg/SingleMesh.h>

class ObbTree {
public:
    ObbTree() = default;
    // A tree over every triangle of m whose indices name existing vertices;
    // tree index i is triangle i of m. When the host gives no tree, handle()
    // is null and the object holds nothing.
    explicit ObbTree(const SingleMesh& m);
    ~ObbTree();
    ObbTree(const ObbTree&) = delete;
    ObbTree& operator=(const ObbTree&) = delete;

    // The host's handle, for its queries; null when there is no tree.
    void* handle() const { return mTree; }

private:
    void* mTree = nullptr;
};
