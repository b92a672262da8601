-- The day book's own tables beside the shop's four, for the embedded SQLite
-- database. Times are UTC, written YYYY-MM-DDTHH:MM:SSZ, so that counters
-- whose clocks keep other time zones agree and the text sorts as the time.
CREATE TABLE IF NOT EXISTS order_status (
    receipt_no INTEGER PRIMARY KEY,
    ready_on DATE,
    collected_at VARCHAR(20),
    note VARCHAR(255)
);
CREATE INDEX IF NOT EXISTS order_status_waiting ON order_status (ready_on) WHERE collected_at IS NULL;
CREATE INDEX IF NOT EXISTS order_status_collected ON order_status (collected_at);

CREATE TABLE IF NOT EXISTS payment (
    payment_id INTEGER PRIMARY KEY AUTOINCREMENT,
    receipt_no INTEGER NOT NULL,
    paid_at VARCHAR(20) NOT NULL,
    amount NUMERIC(19,4) NOT NULL,
    kind VARCHAR(10) NOT NULL CHECK (kind IN ('advance', 'balance', 'refund'))
);
CREATE INDEX IF NOT EXISTS payment_paid_at ON payment (paid_at);
CREATE INDEX IF NOT EXISTS payment_receipt_no ON payment (receipt_no);

CREATE INDEX IF NOT EXISTS customer_order_date ON customer (order_date);
CREATE INDEX IF NOT EXISTS customer_deliv_date ON customer (deliv_date);
CREATE INDEX IF NOT EXISTS customer_phone ON customer (phone);
