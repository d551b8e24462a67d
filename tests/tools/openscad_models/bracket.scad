// An angle bracket: a base and an upright of boxes, a gusset given as a
// polyhedron, a rounded outer corner, and holes through both legs.
$fn = 32;
module gusset() {
    // A right triangle in XZ, 3 thick along Y; faces clockwise seen from
    // outside, as OpenSCAD wants them.
    polyhedron(points = [[0, 0, 0], [14, 0, 0], [0, 0, 14], [0, 3, 0], [14, 3, 0], [0, 3, 14]],
               faces = [[2, 1, 0], [4, 5, 3], [1, 4, 3, 0], [2, 5, 4, 1], [0, 3, 5, 2]]);
}
difference() {
    union() {
        cube([36, 24, 4]);
        cube([4, 24, 30]);
        translate([4, 10.5, 4]) gusset();
        translate([36, 12, 0]) cylinder(r = 12, h = 4);
    }
    translate([26, 12, -1]) cylinder(r = 3, h = 6);
    translate([-1, 6, 20]) rotate([0, 90, 0]) cylinder(r = 2.5, h = 6);
    translate([-1, 18, 20]) rotate([0, 90, 0]) cylinder(r = 2.5, h = 6);
}
