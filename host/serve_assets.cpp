/*
 * Holds the browser's half of the dialog as three raw strings: a bare HTML shell, the script that
 * fills it and the style both rely on. The script claims the dialog, fetches its state, and
 * rebuilds the window elements from each state it draws. Clicks and keys join a queue that is sent
 * one action at a time, and the answer to an action is the next state to draw. The field names and
 * verbs the script reads are those host/serve_page.cpp writes, and its class names and data
 * attributes are the style's selectors, so a rename has to be made on every side.
 */
#include "host/serve_assets.h"

namespace host {

// The script looks up desk, status and retry by id as soon as it runs, so its tag has to stay
// below them in the body. {{TOKEN}} stands in the three addresses the markup loads; the script
// takes the token from the page's own URL instead. data-generation starts at 0 and takes a state's
// number only once each window's picture has loaded or failed, so a test can wait on it to know
// that the drawing is finished. The text begins right after the opening delimiter, which keeps the
// doctype first, and must not contain the closing delimiter.
const char kServedPageHTML[] = R"html(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Print</title>
<link rel="icon" href="/favicon.ico?token={{TOKEN}}">
<link rel="stylesheet" href="/page.css?token={{TOKEN}}">
</head>
<body data-state="loading" data-generation="0" data-busy="0">
<main id="desk" aria-label="Print dialog"></main>
<div id="status" role="status" aria-live="polite"></div>
<button id="retry" type="button" hidden>Try again</button>
<script src="/page.js?token={{TOKEN}}"></script>
</body>
</html>
)html";

// The page draws nothing itself: each window is the server's picture, and the views are
// transparent elements laid over it that carry the roles and names and take the clicks.
// Keys go to the dialog, which moves its own focus; the page follows it.
const char kServedPageScript[] = R"js('use strict';
(() => {
  const token = new URLSearchParams(location.search).get('token') || '';
  const desk = document.getElementById('desk');
  const statusLine = document.getElementById('status');
  const retry = document.getElementById('retry');
  let driver = sessionStorage.getItem('pdehost-driver') || '';
  let state = null;       // the state drawn last
  let busy = false;       // an action is on its way
  const queue = [];       // actions waiting for it
  let menu = null;        // the open menu: {element, view, onChoose}
  let selected = null;    // the view that arrow keys step (slider, arrows, clock)
  let clockPart = 0;      // which part of a clock's time the arrows step
  let heartbeat = 0;

  function headers(json) {
    const h = {'X-Pdehost-Token': token};
    if (driver) h['X-Pdehost-Driver'] = driver;
    if (json) h['Content-Type'] = 'application/json';
    return h;
  }
  function say(text, kind) {
    statusLine.textContent = text || '';
    statusLine.dataset.kind = kind || '';
  }
  function setBusy(on) {
    busy = on;
    document.body.dataset.busy = on ? '1' : '0';
  }
  function showBusy(message) {
    document.body.dataset.state = 'busy';
    desk.replaceChildren();
    say(message, 'busy');
    statusLine.setAttribute('role', 'alert');
    retry.hidden = false;
    stopHeartbeat();
  }
  function stopHeartbeat() {
    if (heartbeat) clearInterval(heartbeat);
    heartbeat = 0;
  }

  async function claim() {
    retry.hidden = true;
    statusLine.setAttribute('role', 'status');
    let r;
    try {
      r = await fetch('/claim', {method: 'POST', headers: headers(false)});
    } catch (e) {
      say('The print dialog does not answer (' + e.message + ').', 'failed');
      return;
    }
    const body = await r.json().catch(() => ({}));
    if (r.status === 409) return showBusy(body.message);
    if (!r.ok) return say(body.message || ('The dialog refused: ' + r.status), 'failed');
    driver = body.driver;
    sessionStorage.setItem('pdehost-driver', driver);
    await refresh();
    stopHeartbeat();
    heartbeat = setInterval(() => { if (!busy) refresh(); }, 5000);
  }

  async function refresh() {
    let r;
    try {
      r = await fetch('/state', {headers: headers(false)});
    } catch (e) {
      say('The print dialog does not answer (' + e.message + ').', 'failed');
      return;
    }
    const body = await r.json().catch(() => null);
    if (!body) return;
    if (r.status === 409 && body.state === 'busy') return showBusy(body.message);
    // An answer overtaken by an action's is old news.
    if (busy || (state && body.generation < state.generation)) return;
    if (!state || body.generation !== state.generation || body.state !== state.state) render(body);
  }

  function send(action) {
    if (!state || state.state !== 'open') return;
    // An action on a view belongs to the picture it was done on; keys go to the focus.
    if (action.view !== undefined) action.generation = state.generation;
    queue.push(action);
    pump();
  }
  async function pump() {
    if (busy || !queue.length || !state || state.state !== 'open') return;
    setBusy(true);
    let a = queue.shift();
    while (a.do === 'type' && queue.length && queue[0].do === 'type') a.text += queue.shift().text;
    if (a.generation === undefined) a.generation = state.generation;
    try {
      const r = await fetch('/action', {method: 'POST', headers: headers(true), body: JSON.stringify(a)});
      const body = await r.json().catch(() => null);
      if (body && r.status === 409 && body.state === 'busy') {
        queue.length = 0;
        showBusy(body.message);
      } else if (body) {
        if (r.status === 409) queue.length = 0;
        render(body);
      } else {
        say('The print dialog answered ' + r.status + '.', 'failed');
      }
    } catch (e) {
      say('The print dialog does not answer (' + e.message + ').', 'failed');
    }
    setBusy(false);
    pump();
  }

  function px(n) { return Math.round(n) + 'px'; }
  function place(e, x, y, w, h) {
    e.style.left = px(x);
    e.style.top = px(y);
    e.style.width = px(w);
    e.style.height = px(h);
  }

  function closeMenu() {
    if (!menu) return;
    menu.element.remove();
    if (menu.owner) menu.owner.setAttribute('aria-expanded', 'false');
    const owner = menu.owner;
    menu = null;
    if (owner) owner.focus({preventScroll: true});
  }
  // A menu of items ({text, enabled, checked, separator, submenu}) under owner; choose
  // gets the item numbers from the top menu down.
  function openMenu(owner, items, choose, role, current) {
    closeMenu();
    const box = document.createElement('div');
    box.className = 'menu';
    box.setAttribute('role', role === 'listbox' ? 'listbox' : 'menu');
    box.setAttribute('aria-label', owner.getAttribute('aria-label') || '');
    const build = (list, into, way) => {
      list.forEach((item, i) => {
        if (item.separator) {
          const hr = document.createElement('div');
          hr.className = 'separator';
          hr.setAttribute('role', 'separator');
          into.append(hr);
          return;
        }
        const row = document.createElement('div');
        row.className = 'item';
        row.tabIndex = -1;
        row.textContent = item.text;
        row.setAttribute('role', role === 'listbox' ? 'option' : 'menuitem');
        const path = way.concat([i + 1]);
        const isCurrent = way.length === 0 && current === i + 1;
        if (role === 'listbox') row.setAttribute('aria-selected', isCurrent ? 'true' : 'false');
        if (item.checked || isCurrent) row.classList.add('checked');
        if (!item.enabled) row.setAttribute('aria-disabled', 'true');
        if (item.submenu) {
          row.setAttribute('aria-haspopup', 'menu');
          row.classList.add('parent');
          const sub = document.createElement('div');
          sub.className = 'submenu';
          sub.setAttribute('role', 'group');
          sub.setAttribute('aria-label', item.text);
          build(item.submenu, sub, path);
          row.append(sub);
          row.addEventListener('click', (ev) => {
            if (ev.target !== row) return;
            ev.stopPropagation();
            row.classList.toggle('open');
          });
        } else if (item.enabled) {
          row.addEventListener('click', (ev) => {
            ev.stopPropagation();
            closeMenu();
            choose(path);
          });
        }
        into.append(row);
      });
    };
    build(items, box, []);
    const r = owner.getBoundingClientRect();
    const d = desk.getBoundingClientRect();
    box.style.left = px(r.left - d.left);
    box.style.top = px(r.bottom - d.top);
    box.style.minWidth = px(r.width);
    desk.append(box);
    owner.setAttribute('aria-expanded', 'true');
    menu = {element: box, owner: owner};
    const first = box.querySelector('.item:not([aria-disabled])');
    if (first) first.focus({preventScroll: true});
  }
  function menuKey(ev) {
    const rows = [...menu.element.querySelectorAll('.item')].filter((e) => e.offsetParent !== null);
    const at = rows.indexOf(document.activeElement);
    if (ev.key === 'Escape') closeMenu();
    else if (ev.key === 'ArrowDown') rows[(at + 1) % rows.length]?.focus();
    else if (ev.key === 'ArrowUp') rows[(at - 1 + rows.length) % rows.length]?.focus();
    else if (ev.key === 'ArrowRight') document.activeElement?.querySelector('.item')?.focus();
    else if (ev.key === 'ArrowLeft') document.activeElement?.parentElement?.closest('.item')?.focus();
    else if (ev.key === 'Enter' || ev.key === ' ') document.activeElement?.click();
    else return;
    ev.preventDefault();
  }

  function stepClock(v, by) {
    const t = v.text.split(':').map(Number);
    const limits = [24, 60, 60];
    t[clockPart] = (t[clockPart] + by + limits[clockPart]) % limits[clockPart];
    send({do: 'time', view: v.id, time: t.map((n) => String(n).padStart(2, '0')).join(':')});
  }

  // A list: its column headers and the rows it shows, each row with a cell a column.
  // A click selects a row, with Shift extending and Ctrl or Command toggling; a double
  // click opens it; a click on a sortable header sorts by that column.
  function listElements(v, e, acts) {
    e.setAttribute('aria-rowcount', String(v.rowCount + 1));
    if (v.multiple) e.setAttribute('aria-multiselectable', 'true');
    const header = document.createElement('div');
    header.setAttribute('role', 'row');
    v.columns.forEach((c, i) => {
      const h = document.createElement('div');
      h.className = 'view';
      h.setAttribute('role', 'columnheader');
      h.textContent = c.title;
      if (c.sorted) h.setAttribute('aria-sort', c.sorted);
      place(h, c.x, 0, c.w, v.rows.length ? v.rows[0].y : v.h);
      if (c.sortable && acts.includes('header'))
        h.addEventListener('click', () => send({do: 'header', view: v.id, item: i}));
      header.append(h);
    });
    e.append(header);
    v.rows.forEach((r) => {
      const row = document.createElement('div');
      row.className = 'view';
      row.setAttribute('role', 'row');
      row.setAttribute('aria-rowindex', String(r.row + 2));
      row.setAttribute('aria-selected', String(r.selected));
      row.tabIndex = -1;
      place(row, 0, r.y, v.w, r.h);
      r.cells.forEach((text, i) => {
        const cell = document.createElement('div');
        cell.setAttribute('role', 'gridcell');
        cell.textContent = text;
        cell.style.position = 'absolute';
        cell.style.opacity = '0';
        place(cell, v.columns[i].x, 0, v.columns[i].w, r.h);
        row.append(cell);
      });
      if (acts.includes('row')) {
        row.addEventListener('click', (ev) => {
          if (menu) return closeMenu();
          const how = ev.shiftKey ? 'shift' : (ev.metaKey || ev.ctrlKey) ? 'command' : '';
          send({do: 'row', view: v.id, item: r.row, with: how});
        });
        row.addEventListener('dblclick', () => send({do: 'row', view: v.id, item: r.row, with: 'double'}));
      }
      e.append(row);
    });
  }

  function viewElement(v, w, front) {
    const e = document.createElement('div');
    e.className = 'view';
    e.dataset.id = v.id;
    e.dataset.kind = v.kind;
    place(e, w.left + v.x, w.top + v.y, v.w, v.h);
    if (v.role) e.setAttribute('role', v.role);
    if (v.name) e.setAttribute('aria-label', v.name);
    if (!v.enabled) e.setAttribute('aria-disabled', 'true');
    const acts = front && v.enabled ? v.verbs : [];
    if (v.verbs.length) e.tabIndex = -1;
    switch (v.role) {
      case 'checkbox':
      case 'radio':
        e.setAttribute('aria-checked', String(v.checked));
        break;
      case 'combobox':
        e.setAttribute('aria-expanded', 'false');
        e.setAttribute('aria-haspopup', 'listbox');
        if (v.kind === 'ComboBox') e.setAttribute('aria-autocomplete', 'none');
        e.textContent = v.text || '';
        break;
      case 'textbox':
        if (v.secret !== undefined) e.dataset.secret = String(v.secret);
        else e.textContent = v.text || '';
        break;
      case 'slider':
      case 'spinbutton':
        if (v.value !== undefined) {
          e.setAttribute('aria-valuenow', v.value);
          e.setAttribute('aria-valuemin', v.min);
          e.setAttribute('aria-valuemax', v.max);
        } else if (v.text) {
          e.setAttribute('aria-valuetext', v.text);
        }
        break;
      case 'button':
        if (v.menu) e.setAttribute('aria-haspopup', 'menu');
        break;
      case '':
      case undefined:
        e.textContent = v.kind === 'StaticText' ? v.name : '';
        break;
    }
    if (v.focused) e.dataset.focused = '1';
    if (v.tabs) {
      v.tabs.forEach((t, i) => {
        const tab = document.createElement('div');
        tab.className = 'view';
        tab.setAttribute('role', 'tab');
        tab.setAttribute('aria-label', t.title);
        tab.setAttribute('aria-selected', String(t.selected));
        tab.tabIndex = -1;
        place(tab, t.x - v.x, t.y - v.y, t.w, t.h);
        if (acts.includes('tab'))
          tab.addEventListener('click', (ev) => {
            ev.stopPropagation();
            send({do: 'tab', view: v.id, tab: i + 1});
          });
        e.append(tab);
      });
    }
    if (v.rows) listElements(v, e, acts);
    if (!acts.length || v.rows) return e;
    e.addEventListener('click', (ev) => {
      if (menu) return closeMenu();
      const r = e.getBoundingClientRect();
      const x = ev.clientX - r.left, y = ev.clientY - r.top;
      if (v.kind === 'ComboBox' && x > r.width - Math.min(20, r.width / 2)) {
        const items = (v.items || []).map((t) => ({text: t, enabled: true}));
        return openMenu(e, items, (p) => send({do: 'pick', view: v.id, item: p[0] - 1}), 'listbox');
      }
      if (acts.includes('pick') && v.menu) {
        const role = v.kind === 'PopupButton' ? 'listbox' : 'menu';
        const current = v.kind === 'PopupButton' ? v.menu.findIndex((m) => m.text === v.text) + 1 : 0;
        return openMenu(e, v.menu, (p) => send({do: 'pick', view: v.id, path: p}), role, current);
      }
      if (acts.includes('click')) return send({do: 'click', view: v.id});
      if (acts.includes('press')) return send({do: 'press', view: v.id, x: Math.round(x), y: Math.round(y)});
      if (acts.includes('focus')) return send({do: 'focus', view: v.id});
      selected = v;
      if (acts.includes('arrow')) return send({do: 'arrow', view: v.id, part: y < r.height / 2 ? 'up' : 'down'});
      if (acts.includes('slide')) {
        const x0 = 7, x1 = r.width - 7;
        const at = Math.min(1, Math.max(0, (x - x0) / Math.max(1, x1 - x0)));
        return send({do: 'slide', view: v.id, value: Math.round(v.min + at * (v.max - v.min))});
      }
      if (acts.includes('time')) {
        clockPart = Math.min(2, Math.max(0, Math.floor((x - 4) / 22)));
        e.focus({preventScroll: true});
      }
    });
    return e;
  }

  function render(s) {
    closeMenu();
    state = s;
    document.body.dataset.state = s.state;
    if (s.state !== 'open') {
      stopHeartbeat();
      desk.replaceChildren();
      if (s.state === 'done') say(s.message, s.ok ? 'done' : 'failed');
      else say('pdehost has stopped; the dialog is closed and no ticket is written.', 'failed');
      statusLine.setAttribute('role', 'alert');
      document.body.dataset.generation = String(s.generation);
      return;
    }
    say(s.notice, s.notice ? 'notice' : '');
    const windows = [];
    let waiting = s.windows.length;
    const drawn = () => {
      if (--waiting <= 0 && state === s) document.body.dataset.generation = String(s.generation);
    };
    let focusTarget = null;
    s.windows.forEach((w, i) => {
      const win = document.createElement('section');
      win.className = 'window' + (w.front ? ' front' : '');
      win.setAttribute('role', w.name === 'Alert' ? 'alertdialog' : 'dialog');
      win.setAttribute('aria-label', w.title || w.name);
      win.dataset.name = w.name;
      if (w.front) win.setAttribute('aria-modal', 'true');
      else win.inert = true;
      place(win, 24 + 36 * i, 24 + 36 * i, w.width, w.height);
      win.style.zIndex = String(i + 1);
      const img = document.createElement('img');
      img.alt = '';
      img.width = w.width;
      img.height = w.height;
      img.addEventListener('load', drawn);
      img.addEventListener('error', drawn);
      img.src = '/picture?token=' + encodeURIComponent(token) + '&g=' + s.generation + '&w=' + w.index;
      win.append(img);
      if (w.closable && w.front) {
        const close = document.createElement('div');
        close.className = 'view';
        close.setAttribute('role', 'button');
        close.setAttribute('aria-label', 'Close');
        close.tabIndex = -1;
        place(close, 9, 5, 12, 12);
        close.addEventListener('click', () => send({do: 'close'}));
        win.append(close);
      }
      for (const v of w.views) {
        const e = viewElement(v, w, w.front);
        win.append(e);
        if (w.front && v.focused) focusTarget = e;
        if (selected && w.front && v.id === selected.id && v.kind === selected.kind) selected = v;
      }
      windows.push(win);
    });
    if (!s.windows.length) document.body.dataset.generation = String(s.generation);
    desk.replaceChildren(...windows);
    const front = s.windows[s.windows.length - 1];
    desk.style.minHeight = px(front ? 60 + 36 * s.windows.length + Math.max(...s.windows.map((w) => w.height)) : 0);
    if (focusTarget) focusTarget.focus({preventScroll: true});
  }

  document.addEventListener('keydown', (ev) => {
    if (!state || state.state !== 'open') return;
    if (menu) return menuKey(ev);
    if (ev.ctrlKey || ev.metaKey || ev.altKey) return;
    const focusedField = document.querySelector('.front [data-focused="1"][role="textbox"], .front [data-focused="1"][data-kind="ComboBox"]');
    const target = document.activeElement && document.activeElement.closest ? document.activeElement.closest('.view') : null;
    const named = {Tab: ev.shiftKey ? 'backtab' : 'tab', Enter: 'return', Escape: 'escape',
                   Backspace: 'backspace', Delete: 'delete'};
    let action = null;
    if (named[ev.key]) {
      action = {do: 'key', key: named[ev.key]};
    } else if (ev.key.startsWith('Arrow') && selected && selected.verbs) {
      const by = ev.key === 'ArrowUp' || ev.key === 'ArrowRight' ? 1 : -1;
      if (selected.verbs.includes('arrow')) action = {do: 'arrow', view: selected.id, part: by > 0 ? 'up' : 'down'};
      else if (selected.verbs.includes('slide')) action = {do: 'slide', view: selected.id, value: selected.value + by};
      else if (selected.verbs.includes('time')) {
        if (ev.key === 'ArrowLeft' || ev.key === 'ArrowRight') clockPart = Math.min(2, Math.max(0, clockPart + by));
        else stepClock(selected, by);
        ev.preventDefault();
        return;
      }
    } else if (ev.key === ' ' && !focusedField && target && target.closest('.front')) {
      target.click();
      ev.preventDefault();
      return;
    } else if ([...ev.key].length === 1) {
      action = {do: 'type', text: ev.key};
    }
    if (!action) return;
    ev.preventDefault();
    send(action);
  });
  document.addEventListener('click', (ev) => {
    if (menu && !menu.element.contains(ev.target)) closeMenu();
  }, true);
  retry.addEventListener('click', claim);
  claim();
})();
)js";

// Views keep their text for screen readers but draw it transparent and one pixel high, so the
// picture below stays visible. Windows are placed absolutely inside #desk, which has to stay
// positioned: the script computes window and menu places from its corner. Windows get z-index 1,
// 2, 3 and so on from the script, and the menu's 1000 keeps it above them. A submenu shows on
// hover, on focus inside its parent item, or with the open class that a click toggles, so mouse,
// keys and touch each have a way in. The raw string passes CSS escapes such as \2713 on with their
// backslash.
const char kServedPageStyle[] = R"css(
:root { color-scheme: light; }
body { margin: 0; min-height: 100vh; background: #5f6673; font: 14px "DejaVu Sans", sans-serif; }
#desk { position: relative; margin: 0; }
.window { position: absolute; box-shadow: 0 10px 36px rgba(0, 0, 0, 0.5); }
.window img { display: block; user-select: none; -webkit-user-drag: none; }
.view { position: absolute; box-sizing: border-box; color: transparent; overflow: hidden;
        font-size: 1px; line-height: 1px; white-space: nowrap; cursor: default; }
.view[role]:not([aria-disabled]) { cursor: pointer; }
.view[role="textbox"] { cursor: text; }
.view:focus { outline: none; }
.view:focus-visible { outline: 2px solid #f5c542; outline-offset: 1px; }
.view > .view { overflow: visible; }
.menu { position: absolute; z-index: 1000; background: #fff; color: #111; border: 1px solid #8a8a90;
        border-radius: 5px; padding: 4px 0; box-shadow: 0 6px 20px rgba(0, 0, 0, 0.35);
        font: 13px "DejaVu Sans", sans-serif; }
.menu .item { position: relative; padding: 3px 22px; white-space: nowrap; cursor: default; }
.menu .item:hover, .menu .item:focus { background: #2a6bdb; color: #fff; outline: none; }
.menu .item[aria-disabled] { color: #9a9a9a; background: none; }
.menu .item.checked::before { content: "\2713"; position: absolute; left: 6px; }
.menu .item.parent::after { content: "\25B8"; position: absolute; right: 6px; }
.menu .submenu { display: none; position: absolute; left: 100%; top: -4px; background: #fff;
                 color: #111; border: 1px solid #8a8a90; border-radius: 5px; padding: 4px 0;
                 box-shadow: 0 6px 20px rgba(0, 0, 0, 0.35); }
.menu .item.parent:hover > .submenu, .menu .item.parent:focus-within > .submenu,
.menu .item.parent.open > .submenu { display: block; }
.menu .separator { height: 1px; margin: 4px 0; background: #d4d4d8; }
#status { margin: 12px 24px; color: #fff; font-size: 15px; }
#status:empty { display: none; }
#status[data-kind="done"] { background: #2d7a3e; padding: 12px 16px; border-radius: 6px; }
#status[data-kind="failed"], #status[data-kind="busy"] { background: #9b2c2c; padding: 12px 16px; border-radius: 6px; }
#status[data-kind="notice"] { position: fixed; bottom: 12px; left: 12px; margin: 0; background: #333;
                              padding: 8px 12px; border-radius: 6px; }
#retry { margin: 0 24px; }
)css";

}  // namespace host
