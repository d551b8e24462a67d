// A turned vase with a wall and a floor, minus a copy of itself moved
// sideways and up.
$fn = 40;
module vase()
    rotate_extrude()
        polygon([[0, 0], [10, 0], [12, 8], [8, 16], [9, 24], [7.5, 24], [6.5, 16], [10.5, 8], [8.5, 2], [0, 2]]);
difference() {
    vase();
    translate([3, 2, 5]) vase();
}
