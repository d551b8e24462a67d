/*
 * Copies and fills a set of owned meshes; copy construction runs through assignment.
 */
#include <meshcsg/SuperMesh.h>

SuperMesh::SuperMesh(const SuperMesh& other) { *this = other; }

SuperMesh& SuperMesh::operator=(const SuperMesh& other)
{
    if (this == &other)
        return *this;
    std::vector<std::unique_ptr<SingleMesh>> copies;
    copies.reserve(other.mMeshes.size());
    // Copy construction carries the name over, which SingleMesh's assignment does not.
    for (const auto& m : other.mMeshes)
        copies.push_back(std::make_unique<SingleMesh>(*m));
    // Swapping last leaves the set unchanged if a copy throws; the former meshes are freed with
    // the local vector.
    mMeshes.swap(copies);
    return *this;
}

SingleMesh* SuperMesh::createSingleMesh(const std::string& name)
{
    mMeshes.push_back(std::make_unique<SingleMesh>(name));
    return mMeshes.back().get();
}
