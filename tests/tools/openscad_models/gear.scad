// A spur gear of twelve teeth, extruded with a twist, with a bore and a
// key slot.
teeth = 12;
outline = [for (i = [0 : teeth * 4 - 1])
    let (a = i * 360 / (teeth * 4), r = (floor(i / 2) % 2 == 0) ? 10 : 8) [r * cos(a), r * sin(a)]];
difference() {
    linear_extrude(height = 6, twist = 20, slices = 6) polygon(outline);
    translate([0, 0, -1]) cylinder(r = 3, h = 8, $fn = 24);
    translate([2, -1, -1]) cube([2, 2, 8]);
}
