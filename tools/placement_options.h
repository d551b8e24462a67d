#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "placement.h"

// The placement options of the Boolean commands and the operand each one
// places. Operands are counted from 1 in the order given: A is 1, B is 2.
//
//   --move-a X,Y,Z  --rotate-a DEG,AX,AY,AZ  --scale-a S|SX,SY,SZ   operand A
//   --move-b ...    --rotate-b ...           --scale-b ...          operand B
//   --move N:X,Y,Z  --rotate N:DEG,AX,AY,AZ  --scale N:S|SX,SY,SZ   operand N
//   --about X,Y,Z   centre of every operand's turn and scale (default the
//                   origin); --about N:X,Y,Z for operand N alone
//
// The numbered forms may be repeated, once per operand. An operand is
// placed in one way only: moved twice (say --move-a and --move 1:...) is a
// usage error.
struct PlacementTexts {
    std::string moveA, rotateA, scaleA;
    std::string moveB, rotateB, scaleB;
    std::vector<std::string> move, rotate, scale, about;
};

void AddPlacementOptions(CLI::App& command, PlacementTexts& texts);

// One placement per operand (`operands` of them). Returns an empty string,
// or what is wrong, naming the option.
std::string ResolvePlacements(const PlacementTexts& texts, size_t operands, std::vector<Placement>* out);

// The help text's paragraph on placement.
extern const char* const kPlacementHelp;
