// A plate with six flush through holes: each cylinder ends exactly in the
// plate's top and bottom faces.
difference() {
    cube([40, 24, 4]);
    for (x = [8, 20, 32], y = [7, 17])
        translate([x, y, 0]) cylinder(r = 3, h = 4, $fn = 48);
}
