"""Drawing on the host at 1280 x 720, beside pixman where it can do the same job."""

from measure import Figure, host_benchmarks

MOST_OF_PIXMANS_TIME = {"opaque_fill": 1.1, "copy": 1.1, "copy_just_past_its_source": 1.1,
                        "translucent_fill": 1.25, "image_blend": 1.25, "image_fade": 1.25}


def figures():
    times = host_benchmarks("gfx")
    for job in sorted(job for job in times if not job.endswith("/pixman")):
        figure = Figure(job.replace("_", " "), times[job], "µs")
        if job in MOST_OF_PIXMANS_TIME:
            figure.peer, figure.peer_value, figure.at_most = "pixman", times[f"{job}/pixman"], MOST_OF_PIXMANS_TIME[job]
        yield figure
