-- The shop's four tables for the embedded SQLite database.
-- Each table holds the columns the schema catalogue (schema.cpp) lists, the
-- customer table exactly those of customertable.h; tst_schemafiles holds both files to them.
-- Amounts are NUMERIC(19,4); the data layer rounds what it reads to four decimals.
-- SQLite keeps an amount with decimals as a double, which its ODBC driver hands
-- back with 15 digits: the data layer stores only amounts of up to 15 digits.
CREATE TABLE customer (
    receipt_no INTEGER PRIMARY KEY AUTOINCREMENT,
    cust_name VARCHAR(255),
    address VARCHAR(255),
    phone VARCHAR(255),
    order_date DATE,
    deliv_date DATE,
    awami_suit_fan INTEGER,
    awami_suit_con INTEGER,
    awami_suit INTEGER,
    ladies_suit_2pc INTEGER,
    ladies_shirt INTEGER,
    gharara_2pc INTEGER,
    shawl INTEGER,
    sari_blouse INTEGER,
    pullovers INTEGER,
    shirt INTEGER,
    pant INTEGER,
    waistcoat INTEGER,
    suit_2pc INTEGER,
    suit_3pc INTEGER,
    coat INTEGER,
    over_coat INTEGER,
    achken INTEGER,
    blanket_single INTEGER,
    blanket_double INTEGER,
    tie INTEGER,
    jacket INTEGER,
    curtain INTEGER,
    bunyan INTEGER,
    underwear INTEGER,
    bed_sheet INTEGER,
    pillow_cover INTEGER,
    leather_jaket INTEGER,
    other1 VARCHAR(255),
    other2 VARCHAR(255),
    other3 VARCHAR(255),
    tot_qty INTEGER,
    price NUMERIC(19,4)
);
CREATE INDEX customer_order_date ON customer (order_date);

CREATE TABLE emp (
    emp_id INTEGER PRIMARY KEY AUTOINCREMENT,
    emp_name VARCHAR(255),
    address VARCHAR(255),
    phone VARCHAR(255),
    salary NUMERIC(19,4),
    attendance INTEGER,
    "date" DATE,
    overtime NUMERIC(19,4)
);
CREATE INDEX emp_date ON emp ("date");

CREATE TABLE monthly_expend (
    expend_id INTEGER PRIMARY KEY AUTOINCREMENT,
    "date" DATE,
    material NUMERIC(19,4),
    plastic_bag NUMERIC(19,4),
    hanger NUMERIC(19,4),
    printer NUMERIC(19,4),
    elect_bill NUMERIC(19,4),
    phone_bill NUMERIC(19,4),
    gas_bill NUMERIC(19,4),
    water_bill NUMERIC(19,4),
    maintain NUMERIC(19,4),
    stationary NUMERIC(19,4),
    tot_monthly_expend NUMERIC(19,4)
);
CREATE INDEX monthly_expend_date ON monthly_expend ("date");

CREATE TABLE security (
    security_id INTEGER PRIMARY KEY AUTOINCREMENT,
    password VARCHAR(255)
);
