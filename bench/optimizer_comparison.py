"""memora-study's optimizer against the published one (npm @open-spaced-repetition/binding), on
simulated learners: each a year of reviews of known parameters, recalls drawn with the model's
probability. For each learner: the time of a fit to every review on one core, as paired ratios
(the two fits run in alternating rounds, the figure is the median of the per-round ratios), and
the log loss and RMSE(bins) on the fifth of the cards held out of a fit to the rest, both fits
judged by the same code (memora_optimizer_bench judge), beside the defaults' and the true
parameters'. Then memora-study --optimize itself on 100,000 and 1,000,000 reviews: its time and
peak memory.

Usage: python3 optimizer_comparison.py BUILD_DIR WORK_DIR BINDING_FOLDER|- ROUNDS
Prints the figures, then lines "target NAME FIGURE LIMIT" for scripts/bench's table.
"""
import os
import shutil
import statistics
import subprocess
import sys
import time

build, work, binding, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
tool = os.path.join(build, "bench", "memora_optimizer_bench")
study = os.path.join(build, "src", "study", "memora-study")
script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "binding_fit.mjs")
environment = dict(os.environ, TZ="UTC")
# One core for both, the last one, so that neither fits on several threads.
core = ["taskset", "-c", str(os.cpu_count() - 1)] if shutil.which("taskset") else []
DEFAULTS = ("0.212 1.2931 2.3065 8.2956 6.4133 0.8334 3.0194 0.001 1.8722 0.1666 0.796 1.4835 "
            "0.0614 0.2629 1.6483 0.6014 1.8729 0.5425 0.0912 0.0658 0.1542")


def run(*command):
    return subprocess.run(core + list(command), check=True, capture_output=True, text=True,
                          env=environment).stdout.split()


def learner(reviews, seed):
    directory = os.path.join(work, f"learner-{reviews}-{seed}")
    os.makedirs(directory, exist_ok=True)
    run(tool, "simulate", directory, str(reviews), str(seed))
    with open(os.path.join(directory, "defaults.params"), "w") as out:
        out.write("# FSRS-6's defaults\n" + DEFAULTS + "\n")
    return directory


def compare(reviews, seed, timed_rounds):
    directory = learner(reviews, seed)
    ratios, ours_ms, theirs_ms = [], [], []
    for _ in range(max(timed_rounds, 1)):
        ours = float(run(tool, "fit", directory)[0])
        ours_ms.append(ours)
        if binding != "-":
            theirs = float(run("node", script, binding, directory)[0])
            theirs_ms.append(theirs)
            ratios.append(ours / theirs)
    files = ["ours", "defaults", "true"] + (["binding"] if binding != "-" else [])
    figures = run(tool, "judge", directory, *[os.path.join(directory, f + ".params") for f in files])
    judged = {name: (float(figures[3 * i]), float(figures[3 * i + 1]))
              for i, name in enumerate(files)}
    return {
        "ours_ms": statistics.median(ours_ms),
        "theirs_ms": statistics.median(theirs_ms) if theirs_ms else None,
        "ratio": statistics.median(ratios) if ratios else None,
        "judged": judged,
        "items": int(figures[2]),
    }


def show(value, format_):
    return "-" if value is None else format(value, format_)


targets = []
print(f"{'reviews':>8} {'learner':>7} {'ours ms':>8} {'theirs ms':>9} {'ratio':>6}  "
      f"{'log loss: ours':>14} {'theirs':>7} {'defaults':>8} {'true':>7}  "
      f"{'RMSE(bins): ours':>16} {'theirs':>7} {'defaults':>8} {'true':>7}")
plan = [(10000, seed, 1) for seed in range(1, 8)] + [(100000, seed, rounds) for seed in range(1, 4)]
results = {}
for reviews, seed, timed_rounds in plan:
    result = compare(reviews, seed, timed_rounds)
    results.setdefault(reviews, []).append(result)
    j = result["judged"]
    theirs = j.get("binding", (None, None))
    print(f"{reviews:>8} {seed:>7} {result['ours_ms']:>8.1f} {show(result['theirs_ms'], '9.1f')} "
          f"{show(result['ratio'], '6.3f')}  {j['ours'][0]:>14.4f} {show(theirs[0], '7.4f')} "
          f"{j['defaults'][0]:>8.4f} {j['true'][0]:>7.4f}  {j['ours'][1]:>16.4f} "
          f"{show(theirs[1], '7.4f')} {j['defaults'][1]:>8.4f} {j['true'][1]:>7.4f}")

ten = results[10000]
better = sum(r["judged"]["ours"][0] < r["judged"]["defaults"][0] for r in ten)
print(f"10,000 reviews: held-out log loss better than the defaults' for {better} of {len(ten)}")
targets.append(("10k: learners not beating defaults", len(ten) - better, (len(ten) - 1) // 2))
hundred = results[100000]
worst_gap = max(r["judged"]["ours"][0] - r["judged"]["defaults"][0] for r in hundred)
targets.append(("100k: log loss - defaults'", f"{worst_gap:.4f}", 0))
if binding != "-":
    ratio = statistics.median(r["ratio"] for r in hundred)
    gap = max(r["judged"]["ours"][0] - r["judged"]["binding"][0] for r in hundred)
    print(f"100,000 reviews: time ratio {ratio:.3f} (median of the learners'), worst log loss "
          f"gap to the published optimizer {gap:+.4f}")
    targets.append(("100k fit time / published", f"{ratio:.3f}", 1))
    targets.append(("100k log loss - published's", f"{gap:.4f}", 0.001))
else:
    print("the published optimizer's half was skipped (it needs Node 20 or later)")

# memora-study --optimize itself: reading the log, the fit held out, the fit to every card.
for reviews in (100000, 1000000):
    directory = learner(reviews, 1) if reviews != 100000 else os.path.join(work, "learner-100000-1")
    began = time.monotonic()
    timed = subprocess.run(core + ["/usr/bin/time", "-f", "%M", study, "--optimize", directory],
                           check=True, capture_output=True, text=True, env=environment)
    seconds = time.monotonic() - began
    peak_kib = int(timed.stderr.split()[-1])
    if reviews == 100000:
        # The figures --optimize prints for its held-out fit are those judged above for the
        # same fit: the benchmark measures the program's own fit.
        printed = next(line.split("\t")[1] for line in timed.stdout.splitlines()
                       if line.startswith("fitted\t"))
        judged = f"{results[100000][0]['judged']['ours'][0]:.4f}"
        if printed != judged:
            sys.exit(f"--optimize printed log loss {printed}, the benchmark's fit {judged}")
    print(f"memora-study --optimize, {reviews} reviews: {seconds:.2f} s, peak memory "
          f"{peak_kib} KiB ({peak_kib * 1000 / reviews:.0f} KiB a thousand reviews)")
    if reviews == 1000000:
        targets.append(("--optimize of 1M reviews (s)", f"{seconds:.2f}", 10))
for name, figure, limit in targets:
    print(f"target\t{name}\t{figure}\t{limit}")
