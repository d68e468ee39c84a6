// The page's safeguards: removing a rule or a source asks first, and a second rule for a
// title and channel that a rule already records is not made: the page offers to change
// the first one instead. Loaded after app.js, whose functions it uses.
"use strict";

// Before the remove buttons' own handlers (capture on the document): a "no" ends the click there.
document.addEventListener("click", (event) => {
  const button = event.target.closest("#rule-list .remove, #source-list .remove");
  if (!button) return;
  if (confirm(button.closest("#rule-list") ? T.removeRuleConfirm : T.removeSourceConfirm)) return;
  event.stopImmediatePropagation();
  event.preventDefault();
}, true);

// The question when a rule for the title is there already: what it records, what it would.
function ruleThere(rule, mode) {
  const records = (rule.newOnly ? T.ruleRecordsEachNew : T.ruleRecordsEvery).replace("{title}", () => rule.title);
  return `${records} ${mode === "new" ? T.ruleChangeToNew : T.ruleChangeToEvery}`;
}

// Recording every airing or new episodes only, when a rule is there already.
const recordAsAsked = record;
record = async function recordOrChangeTheRule(mode) {
  try {
    await recordAsAsked(mode);
  } catch (error) {
    const rule = error.answer && error.answer.existingRule;
    if (!rule) throw error;
    if (!confirm(ruleThere(rule, mode))) {
      say(T.ruleKept);
      return;
    }
    await api("PATCH", `/api/rules/${rule.id}`, { newOnly: mode === "new" });
    $("#details").close();
    say(T.ruleChanged);
    await loadGuide();
  }
};
