// The difficulty rule of the country records; its numbers are in
// assets/geography/source/difficulty.json, and the content check applies the same rule.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const rule = JSON.parse(fs.readFileSync(path.join(here, '..', '..', 'assets', 'geography', 'source',
  'difficulty.json'), 'utf8'));
const familiar = new Set(rule.familiar);

export const DIFFICULTY_RULE = `difficulty: log10(map area) + log10(population)` +
  ` + ${rule.familiarBonus} if familiar; 1 from ${rule.thresholds[0]}, 2 from ${rule.thresholds[1]},` +
  ` 3 from ${rule.thresholds[2]}, else 4`;

/// mapArea: land in map-local units squared; population: millions.
export function difficultyScore({ name, mapArea, population }) {
  const stageArea = mapArea * rule.baseViewScale * rule.baseViewScale;
  return Math.log10(stageArea) + Math.log10(population) + (familiar.has(name) ? rule.familiarBonus : 0);
}

export function difficultyOf(country) {
  const score = difficultyScore(country);
  const tier = rule.thresholds.findIndex((t) => score >= t);
  return tier < 0 ? rule.thresholds.length + 1 : tier + 1;
}
