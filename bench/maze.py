"""What a frame of the maze game costs on the host, however long the mouse has run."""

from measure import Figure, host_benchmarks


def figures():
    times = host_benchmarks("maze_frame")
    yield Figure("a maze frame without a trail", times["maze_frame/0"], "us")
    yield Figure("a maze frame after 50,000 steps", times["maze_frame/50000"], "us",
                 peer="after 2,000", peer_value=times["maze_frame/2000"], at_most=1.1)
