// The published optimizer's half of compare_optimizer in scripts/bench: reads DIR/cards.txt
// (each card's reviews, "held_out grade,elapsed_days ..."), makes its items (each review a day
// or more after the one before, with the reviews before it), times the fit to every card's
// items, and writes the fit to the cards not held out to DIR/binding.params.
// Usage: node binding_fit.mjs MODULE_FOLDER DIR
import { createRequire } from "node:module";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const [moduleFolder, directory] = process.argv.slice(2);
const require = createRequire(join(moduleFolder, "package.json"));
const { computeParameters, FSRSBindingItem, FSRSBindingReview } = require(
  "@open-spaced-repetition/binding",
);

const every = [];
const kept = [];
for (const line of readFileSync(join(directory, "cards.txt"), "utf8").split("\n")) {
  if (!line) continue;
  const [heldOut, ...reviews] = line.split(" ");
  const steps = reviews.map((review) => review.split(",").map(Number));
  for (let i = 1; i < steps.length; ++i) {
    if (steps[i][1] === 0) continue;
    const history = steps.slice(0, i + 1).map(([grade, days]) => new FSRSBindingReview(grade, days));
    const item = new FSRSBindingItem(history);
    every.push(item);
    if (heldOut === "0") kept.push(item);
  }
}

// A short progress timeout: the default poll of 500 ms would hide the fit's own time.
const options = { enableShortTerm: true, timeout: 1 };
const start = process.hrtime.bigint();
await computeParameters(every, options);
const milliseconds = Number(process.hrtime.bigint() - start) / 1e6;
const fitted = await computeParameters(kept, options);
writeFileSync(
  join(directory, "binding.params"),
  "# fitted by the published optimizer to the cards not held out\n" +
    fitted.map((w) => w.toFixed(6)).join(" ") + "\n",
);
console.log(`${milliseconds.toFixed(3)} ${every.length}`);
