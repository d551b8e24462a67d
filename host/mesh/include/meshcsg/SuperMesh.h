#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <meshcsg/SingleMesh.h>

// A set of single meshes that it creates and owns. Pointers returned by
// createSingleMesh stay valid until setNull(), assignment or destruction.
class SuperMesh {
public:
    SuperMesh() = default;
    SuperMesh(const SuperMesh& other);
    ~SuperMesh() = default;

    // Deep copy: the receiving set afterwards owns copies of other's meshes,
    // names included; its former meshes are freed.
    SuperMesh& operator=(const SuperMesh& other);

    SingleMesh* createSingleMesh(const std::string& name);
    uint32_t getSingleMeshNum() const { return static_cast<uint32_t>(mMeshes.size()); }
    // Null when i is out of range.
    SingleMesh* getSingleMesh(uint32_t i) const { return i < mMeshes.size() ? mMeshes[i].get() : nullptr; }

    // Frees every single mesh of the set.
    void setNull() { mMeshes.clear(); }

private:
    std::vector<std::unique_ptr<SingleMesh>> mMeshes;
};
